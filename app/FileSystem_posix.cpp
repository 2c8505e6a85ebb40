#include "FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {
namespace {

int fdOf(Handle handle)
{
    return static_cast<int>(handle);
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ReadResult ReadRegularFile(const std::string &path, layout::ByteBuffer &bytes, std::uint64_t limit)
{
    bytes = {};
    // Looked at before it is opened: opening some devices does something.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::CannotOpen;
    if (!S_ISREG(info.st_mode))
        return ReadResult::NotAFile;
    // Without O_NONBLOCK, opening a FIFO put there in the meantime would wait
    // for a writer for ever. A regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::CannotOpen;
    const auto fail = [fd](ReadResult result) {
        ::close(fd);
        return result;
    };
    if (::fstat(fd, &info) != 0)
        return fail(ReadResult::CannotOpen);
    if (!S_ISREG(info.st_mode))
        return fail(ReadResult::NotAFile);
    const std::uint64_t size = std::uint64_t(info.st_size);
    if (info.st_size < 0 || size > limit || size > std::numeric_limits<std::size_t>::max())
        return fail(ReadResult::TooLarge);

    layout::ByteBuffer data(static_cast<std::size_t>(size));
    std::size_t have = 0;
    for (;;) {
        // Once the size is read, one byte more tells whether the file ends
        // there, without reading on into a file that does not end.
        char beyond = 0;
        const bool full = have == data.size();
        const ssize_t n = full ? ::read(fd, &beyond, 1) : ::read(fd, data.data() + have, data.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && full))
            return fail(ReadResult::ReadError); // a failed read, or more than the size
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    // The end came before the size (a read ended early, or the file was cut
    // short); or the size changed while it was read.
    if (have != data.size() || ::fstat(fd, &info) != 0 || std::uint64_t(info.st_size) != size)
        return fail(ReadResult::ReadError);
    ::close(fd);
    bytes = std::move(data);
    return ReadResult::Read;
}

std::string FollowLinks(const std::string &path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr), &std::free);
    return target ? std::string(target.get()) : std::string();
}

bool MayReplace(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))
        && ::access(path.c_str(), W_OK) == 0;
}

bool CreateNewFile(const std::string &path, Handle &handle)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    handle = fd;
    return fd >= 0;
}

bool WriteAll(Handle handle, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fdOf(handle), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyPermissions(Handle handle, const std::string &like)
{
    struct stat info {};
    if (::stat(like.c_str(), &info) != 0)
        return false;
    // The owner first: a change of owner clears the set-user-ID bits.
    if (::fchown(fdOf(handle), info.st_uid, info.st_gid) != 0) {
        // Only root may give a file away; anyone else owns the new file.
    }
    return ::fchmod(fdOf(handle), info.st_mode & 07777) == 0;
}

bool FlushToDisk(Handle handle)
{
    return ::fsync(fdOf(handle)) == 0;
}

bool CloseFile(Handle handle)
{
    return ::close(fdOf(handle)) == 0;
}

bool ReplaceFile(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The rename is an entry in the folder: it lasts through a crash only once
    // the folder is flushed too.
    const int folder = ::open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == EACCES; // a folder that may be written but not read: nothing more to do
    const bool flushed = ::fsync(folder) == 0 || errno == EINVAL; // EINVAL: this file system keeps no folder data to flush
    const bool closed = ::close(folder) == 0;
    return flushed && closed;
}

bool RemoveFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

LockResult TryLock(const std::string &path, Handle &handle)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return LockResult::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK || errno == EINTR;
        ::close(fd);
        return busy ? LockResult::Busy : LockResult::Failed;
    }
    // The holder before us may have removed the file just before letting go:
    // then this lock is on a file no one else will open, and counts for nothing.
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino) {
        ::close(fd);
        return LockResult::Busy;
    }
    handle = fd;
    return LockResult::Locked;
}

void Unlock(const std::string &path, Handle handle)
{
    // Removed while still held, so that no one locks a file about to go.
    ::unlink(path.c_str());
    ::close(fdOf(handle));
}

} // namespace FileSystem
