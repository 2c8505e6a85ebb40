/*
 * Converts each way in two calls: the first, without a buffer, returns the length needed, and the
 * second fills a string of that size. If measuring fails, the result is empty. Explicit lengths
 * keep NULs inside the text.
 */
#include "SystemText.h"

#include <windows.h>

QString FromSystemCodePage(std::string_view bytes)
{
    // The Windows call rejects a length of zero.
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), length);
    return QString::fromStdWString(text);
}

std::string ToSystemCodePage(const QString &text)
{
    if (text.isEmpty())
        return {};
    const std::wstring wide = text.toStdWString();
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}
