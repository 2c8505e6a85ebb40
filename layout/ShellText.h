#pragma once

#include <string>
#include <string_view>

namespace layout {

// The application title from the executable's full file name: the folder is
// dropped, the rest is cut before its first dot, and every character after the
// first is lower-cased. MYTOOL.EXE gives Mytool, MY.TOOL.EXE gives My.
std::string applicationTitle(std::string_view executablePath);

// The text the standard error box shows for an error message: a full stop is
// appended when the message is not empty and the first byte of its last
// character is above 46, the code of ".". So none follows a space, ".", ",",
// "-", ")" or "!", and one follows letters, digits, ":", "?" and every
// multi-byte character.
std::string errorBoxText(std::string_view message);

} // namespace layout
