#pragma once

// Text in the system's code page, the one its programs' 8-bit text calls use:
// UTF-8 on Linux; on Windows the ANSI code page (950, Big5, on a Traditional
// Chinese Windows), as Windows' own profile reader hands out a layout file's
// texts. SystemText_posix.cpp and SystemText_windows.cpp hold the two
// conversions, and the build picks one. Bytes that are no text in that code
// page become what the system makes of them (U+FFFD, or the code page's own
// replacement); NUL stays a character.

#include <QString>

#include <string>
#include <string_view>

QString FromSystemCodePage(std::string_view bytes);
std::string ToSystemCodePage(const QString &text);
