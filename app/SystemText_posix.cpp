/*
 * Converts both ways as UTF-8; the explicit length keeps NUL bytes in.
 */
#include "SystemText.h"

QString FromSystemCodePage(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string ToSystemCodePage(const QString &text)
{
    return text.toStdString();
}
