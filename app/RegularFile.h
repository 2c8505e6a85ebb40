#pragma once

class QFile;

enum class RegularFileOpen { Opened, NotAFile, CannotOpen };

// Opens `file` (named already) for reading when it is a regular file. A pipe,
// a device or a folder in its place is refused without being waited on, even
// when it takes the file's place at the last moment.
RegularFileOpen OpenRegularFile(QFile &file);
