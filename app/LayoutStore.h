#pragma once

#include "IniDocument.h"

#include <QString>

#include <functional>

// The layout file on disk: sys.ini in the executable's folder, worked out
// afresh by each command.
QString LayoutFilePath();

// The file as it is on disk; a missing file reads as an empty one. A file
// that is there but cannot be read whole raises AppError "Unable to read
// <path>", with the reason where one helps: anything but a regular file (a
// folder, a FIFO, a device), a file above layout::MaxLayoutFileBytes (refused
// from its size, unread), a file that may not be read, a read that fails or
// that does not give the size the file has.
layout::IniDocument ReadLayoutFile(const QString &path);

// Applies `update` to the file's text in memory, then replaces the file in one
// step: written to a temporary file in the same folder, flushed to the disk,
// renamed over the old one, and the rename flushed too. On any failure the
// old file stays as it was, and AppError "Unable to write to <path>" is
// raised. A file that cannot be read whole is not replaced (its contents
// would be lost), nor is anything but a regular file, nor a file above
// layout::MaxLayoutFileBytes, nor a file without any write permission, even
// for a user who could write it (root); nor is a file written that would be
// above layout::MaxLayoutFileBytes (Load would refuse it): such a file and a
// file too large to replace name the bound after the text.
//
// Copies of the program that share the file take turns: each update holds
// a lock on <file>.lock from its read to its rename, <file> being the file
// that is replaced (links followed), so every update starts from the newest
// file, also when the copies' sys.ini are links to it. A lock that is not had
// within a few seconds fails the update; a copy that dies lets go of its lock
// with its process, and a lock file it left (also another user's, whatever
// the umask it was made under) serves the next one. A lock file being let
// go of as it is asked for is waited for like a held one. Anything but a
// regular file of the lock's name fails the update at once, the message
// saying so; so does a lock file that cannot be made (the folder may not be
// written or is gone, the disk is full), with the plain text, as the file
// itself would. A lock file that this user may open in no way (made by
// another program under a strict umask) fails the update once the wait is
// over, with "Unable to write to <path>: the lock file <lock> may not be
// opened by this user; it holds no data and may be deleted".
// Holding the lock, an update also removes the temporary files that a
// crashed update left (<file>.cafelayout-XXXXXX).
void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update);
