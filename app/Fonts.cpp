#include "Fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

namespace {

const QString DesignFamily = QStringLiteral("WenQuanYi Micro Hei");

} // namespace

QFont designFont(int pixelHeight)
{
    QFont font(DesignFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

FontSource loadDesignFontFamily()
{
    // The plain list of families: asking hasFamily() would also run the
    // family through fontconfig's substitution rules, which costs more.
    if (QFontDatabase::families().contains(DesignFamily))
        return FontSource::System;
    const struct {
        QString file;
        FontSource source;
    } candidates[] = {
        {QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/wqy-microhei.ttc"), FontSource::BesideProgram},
        {QStringLiteral(":/fonts/wqy-microhei.ttc"), FontSource::CompiledIn},
    };
    for (const auto &candidate : candidates) {
        if (QFile::exists(candidate.file) && QFontDatabase::addApplicationFont(candidate.file) >= 0
            && QFontDatabase::families().contains(DesignFamily))
            return candidate.source;
    }
    return FontSource::Missing;
}
