#include "ExtendedPath.h"

#include <windows.h>

namespace FileSystem {
namespace {

bool startsWith(const std::wstring &text, const wchar_t *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool isVerbatim(const std::wstring &path)
{
    return startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\");
}

} // namespace

std::wstring ExtendedPath(const std::wstring &path)
{
    if (path.empty() || isVerbatim(path))
        return path;
    // The first call tells the size the full path needs; asked again when the
    // current folder changed in between.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full;
    for (;;) {
        if (size == 0)
            return {};
        full.assign(size, L'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < size) {
            full.resize(length);
            break;
        }
        size = length;
    }
    if (isVerbatim(full))
        return full;
    if (startsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace FileSystem
