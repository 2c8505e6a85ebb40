#pragma once

// The few calls to the operating system that keeping the layout file needs,
// one function each; FileSystem_posix.cpp and FileSystem_windows.cpp hold
// the two implementations, and the build picks one. Paths are UTF-8. Every
// function reports failure by its result and never throws.

#include <cstdint>
#include <string>

namespace FileSystem {

enum class ReadResult {
    Read,    // the whole file is in `bytes`
    Missing, // nothing is there
    Failed,  // not a regular file, or it could not be read to its end
};

// Reads the whole of a regular file, or of the regular file that symbolic
// links lead to. Anything else (a folder, a FIFO, a device) is refused at
// once, without waiting on it and without reading from it. A read that stops
// before the end of the file, for any reason, fails the whole read.
ReadResult ReadRegularFile(const std::string &path, std::string &bytes);

// The path of the file that `path` names, with symbolic links followed, or
// `path` itself when nothing is there. Empty when `path` is a link that leads
// nowhere (nothing could be written through it in one step).
std::string FollowLinks(const std::string &path);

// Whether the regular file at `path` may be replaced: this user may write it
// and it is not marked read-only. A file without any write permission is
// never replaced, even by a user who could (root, an administrator).
bool MayReplace(const std::string &path);

using Handle = std::intptr_t;

// Creates `path`, which must not exist yet, for writing: a new file with the
// permissions any new file gets.
bool CreateNewFile(const std::string &path, Handle &handle);

// Writes all of `bytes`; a write that stores less fails.
bool WriteAll(Handle handle, const std::string &bytes);

// Gives the new file the permissions (and, where allowed, the owner) of the
// file at `like`, as an update of that file in place would keep them.
// Failing to give it the permissions fails; the owner is kept where the
// system allows it (only a privileged user may give a file away).
// On Windows: its hidden and system attributes and its creation time.
bool CopyPermissions(Handle handle, const std::string &like);

// Flushes what was written to the disk.
bool FlushToDisk(Handle handle);

bool CloseFile(Handle handle);

// Puts `from` in the place of `to` in one step (whatever was at `to` is
// gone), and makes the change itself durable: after this returns true a
// crash leaves the new file at `to`. On Windows a file that another program
// holds open for a moment (a virus scanner, an indexer) is waited for, about
// a second at most.
bool ReplaceFile(const std::string &from, const std::string &to);

bool RemoveFile(const std::string &path);

enum class LockResult { Locked, Busy, Failed };

// Takes the lock that `path` (a lock file, made when missing) stands for,
// without waiting: Busy while another process holds it. The system lets go
// of a lock when its process ends, however it ends, so a crashed process
// never keeps it.
LockResult TryLock(const std::string &path, Handle &handle);

// Lets go of the lock and removes its lock file.
void Unlock(const std::string &path, Handle handle);

} // namespace FileSystem
