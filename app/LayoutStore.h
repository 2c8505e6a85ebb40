#pragma once

#include "IniDocument.h"

#include <QString>

#include <functional>

// The layout file on disk: sys.ini in the executable's folder, worked out
// afresh by each command.
QString LayoutFilePath();

// The file as it is on disk. Reading never fails: a missing file, anything
// that is not a regular file (a folder, a FIFO, a device), and a file that
// cannot be read to its end all read as an empty one.
layout::IniDocument ReadLayoutFile(const QString &path);

// Applies `update` to the file's text in memory, then replaces the file in one
// step: written to a temporary file in the same folder, flushed to the disk,
// renamed over the old one, and the rename flushed too. On any failure the
// old file stays as it was, and AppError "Unable to write to <path>" is
// raised. A file that cannot be read to its end is not replaced (its contents
// would be lost), nor is anything but a regular file, nor a file without any
// write permission, even for a user who could write it (root).
//
// Copies of the program that share the file take turns: each update holds
// a lock on the file <path>.lock from its read to its rename, so every update
// starts from the newest file. A lock that is not had within a few seconds
// fails the update; a copy that dies lets go of its lock with its process.
// Holding the lock, an update also removes the temporary files that a
// crashed update left (<file>.cafelayout-XXXXXX).
void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update);
