#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// A buffer for a file of `size` bytes. A large one is mapped in large pages
// where the system has them: copying 100 MB into fresh 4 KiB pages costs a
// page fault (and, in a virtual machine, a walk of two page tables) for every
// 4 KiB, several times the copy itself.
layout::ByteBuffer bufferFor(std::size_t size)
{
    constexpr std::size_t LargePage = std::size_t{2} << 20;
    if (size < LargePage)
        return layout::ByteBuffer(size);
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return layout::ByteBuffer(size);
#ifdef MADV_HUGEPAGE
    ::madvise(memory, size, MADV_HUGEPAGE); // only advice: without it, the same in small pages
#endif
    return layout::ByteBuffer(static_cast<char *>(memory), size, [](char *data, std::size_t length) {
        ::munmap(data, length);
    });
}

// Every user may open a lock file for writing: see TryLock.
constexpr mode_t LockFileMode = 0666;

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

    layout::ByteBuffer data = bufferFor(static_cast<std::size_t>(size));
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

bool WriteAll(Handle handle, std::span<const std::string_view> pieces)
{
    // The pieces as the system takes them, at most IOV_MAX a call; after a
    // write that stored part of them, the rest from where it stopped.
    std::vector<iovec> rest;
    rest.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty())
            rest.push_back({const_cast<char *>(piece.data()), piece.size()});
    }
    std::size_t first = 0;
    while (first < rest.size()) {
        const int count = int(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        ssize_t n = ::writev(fdOf(handle), rest.data() + first, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        while (first < rest.size() && std::size_t(n) >= rest[first].iov_len)
            n -= ssize_t(rest[first++].iov_len);
        if (n > 0) {
            rest[first].iov_base = static_cast<char *>(rest[first].iov_base) + n;
            rest[first].iov_len -= std::size_t(n);
        }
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
    // Looked at before it is opened, as opening a device may do something.
    struct stat held {}, named {};
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return LockResult::NotAFile;
    // Not through a link, not waiting for a FIFO's other end, never a
    // controlling terminal: whatever took the name meanwhile.
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | Flags, LockFileMode);
    // A lock file this user may not write (another user's, left by a copy
    // that was killed) locks as well for reading: flock needs no more.
    if (fd < 0 && errno == EACCES) {
        fd = ::open(path.c_str(), O_RDONLY | Flags);
        // Gone between the two opens: its holder removed it as it let go,
        // and the next try may make it. Only a folder this user may not
        // write refuses the lock file for good.
        if (fd < 0 && errno == ENOENT)
            return ::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0
                ? LockResult::Busy
                : LockResult::CannotMake;
        // There, and this user may open it in no way (another user's lock
        // file, made by a program that kept it from other users).
        if (fd < 0 && errno == EACCES)
            return LockResult::Forbidden;
    }
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? LockResult::NotAFile : LockResult::CannotMake;
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(fd);
        return LockResult::NotAFile;
    }
    // Whatever the umask, a lock file this user made may be written by every
    // user, so that another user's copy can take it over once this one is
    // gone, also where locks need a file open for writing (NFS). It never
    // holds anything. Only an empty file whose one name is this one is
    // opened up: a hard link put there in its place (to a file of root's,
    // say) is locked as it is, never changed.
    if (held.st_uid == ::geteuid() && held.st_nlink == 1 && held.st_size == 0
        && (held.st_mode & 07777) != LockFileMode)
        ::fchmod(fd, LockFileMode);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK || errno == EINTR;
        ::close(fd);
        return busy ? LockResult::Busy : LockResult::CannotMake;
    }
    // The holder before us may have removed the file just before letting go:
    // then this lock is on a file no one else will open, and counts for nothing.
    if (::lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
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
