#pragma once

// Windows only: paths in the form that lifts Windows' 260-character limit
// (MAX_PATH) from the file calls, whatever the system's long-path setting.

#include <string>

namespace FileSystem {

// `path` made absolute as Windows makes a path absolute (from the current
// folder and drive; "/" read as "\", "." and ".." resolved, trailing dots and
// blanks dropped), in the \\?\ form: \\?\C:\folder\file for a drive,
// \\?\UNC\server\share\file for a network share. Windows takes a \\?\ path
// as it is, so the path must be whole and clean before the prefix goes on.
// A path already in that form, and a device path (\\.\, which "NUL" and the
// like become), are returned as they are; an empty path, or one that cannot be
// made absolute, as an empty one.
std::wstring ExtendedPath(const std::wstring &path);

} // namespace FileSystem
