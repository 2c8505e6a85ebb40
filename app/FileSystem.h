#pragma once

// The few calls to the operating system that keeping the layout file needs,
// one function each; FileSystem_posix.cpp and FileSystem_windows.cpp hold
// the two implementations, and the build picks one. Paths are UTF-8. Every
// function reports failure by its result and never throws.

#include "ByteBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace FileSystem {

enum class ReadResult {
    Read,       // the whole file is in `bytes`
    Missing,    // nothing is there (or a link that leads nowhere)
    NotAFile,   // a folder, a FIFO, a device: not a regular file
    TooLarge,   // larger than the limit; nothing was read
    CannotOpen, // there, but it could not be opened (permissions, say)
    ReadError,  // a read failed, or the file did not read as the size it gave
};

// Reads the whole of a regular file, or of the regular file that symbolic
// links lead to, into `bytes` (emptied first). On Windows a file that another
// program holds open without sharing it for a moment is waited for, as
// ReplaceFile waits. Anything else (a folder, a
// FIFO, a device) is refused at once, without waiting on it and without
// reading from it; so is a file whose size is above `limit`, from its size
// alone. After reading to the end of the file, what was read is checked
// against the file's size: a read that ends early (a network file system, a
// file cut short meanwhile), a file that grew or changed its size, and a file
// that gives a size it does not keep to (one that reads without end) all fail
// with ReadError, having read at most `limit` bytes and one more.
ReadResult ReadRegularFile(const std::string &path, layout::ByteBuffer &bytes, std::uint64_t limit);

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

// Writes all of `pieces`, one after the other, with as few calls as the
// system allows; a write that stores less fails.
bool WriteAll(Handle handle, std::span<const std::string_view> pieces);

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

enum class LockResult {
    Locked,
    Busy,       // another process holds it
    NotAFile,   // something other than a regular file has the lock file's name
    CannotMake, // the lock file cannot be made or opened there
    Forbidden,  // a lock file is there that this user may open in no way
};

// Takes the lock that `path` (a lock file, made when missing) stands for,
// without waiting: Busy while another process holds it, or lets go of it
// (removes it) in the moment. The system lets go of a lock when its process
// ends, however it ends, so a crashed process never keeps it. A lock file
// left behind serves the next process, also when it belongs to another user
// and may only be read; on POSIX systems the lock files this makes may be
// written by every user, whatever the umask, so that any user who may write
// the folder can take one over. Only a regular file serves: a link, a
// folder, a FIFO or a device of that name is refused without being
// followed, waited on or used. CannotMake says that waiting would change
// nothing: the folder refuses the file, is gone, or is full. Forbidden: a
// lock file that this user may neither write nor read is there (made by
// another program, or an older one, under a strict umask); a copy that makes
// its lock file opens it to others at once, so only one that stays
// Forbidden for long is for good.
LockResult TryLock(const std::string &path, Handle &handle);

// Lets go of the lock and removes its lock file.
void Unlock(const std::string &path, Handle handle);

} // namespace FileSystem
