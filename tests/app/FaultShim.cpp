// Loaded with LD_PRELOAD into a program that saves or loads the layout file:
// makes one file call fail, on the files whose path matches a pattern.
//
//   CAFELAYOUT_FAULT       the call to hurt: open, read, eof, hang, write,
//                          fsync, fchmod, close, rename, or kill-before-rename
//   CAFELAYOUT_FAULT_PATH  an fnmatch() pattern for the file's full path
//
// read: the first read gives at most 64 bytes, every later one fails (EIO).
// eof: the first read gives at most 64 bytes, every later one reports the end
// of the file, well before the size fstat() gives (as reads on a network or
// FUSE file system can, or a file cut short by another process).
// hang: every read waits for ever, as one from a network file system that
// has gone away does (the thread stays in the call; signals do not end it).
// write: the first write (or writev) stores at most 64 bytes, every later
// one fails (ENOSPC). close: the file is closed, but the call reports EIO. rename: the
// rename to a matching path fails; kill-before-rename kills the process with
// SIGKILL instead, as a crash between writing and renaming would.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr int MaxDescriptors = 4096;
constexpr int NoFolder = AT_FDCWD - 1; // open() and open64() take no folder
std::atomic<bool> watched[MaxDescriptors];
std::atomic<int> calls[MaxDescriptors];

bool isFault(const char *call)
{
    const char *fault = std::getenv("CAFELAYOUT_FAULT");
    return fault && std::strcmp(fault, call) == 0;
}

bool matches(const char *path)
{
    const char *pattern = std::getenv("CAFELAYOUT_FAULT_PATH");
    return pattern && path && fnmatch(pattern, path, 0) == 0;
}

bool isWatched(int fd)
{
    return fd >= 0 && fd < MaxDescriptors && watched[fd];
}

int track(int fd, const char *path)
{
    if (fd >= 0 && fd < MaxDescriptors) {
        watched[fd] = matches(path);
        calls[fd] = 0;
    }
    return fd;
}

template<typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list args)
{
    return ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? mode_t(va_arg(args, int)) : 0;
}

int openWith(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    if (isFault("open") && matches(path)) {
        errno = EIO;
        return -1;
    }
    if (dirfd == NoFolder)
        return track(real<int (*)(const char *, int, ...)>(name)(path, flags, mode), path);
    return track(real<int (*)(int, const char *, int, ...)>(name)(dirfd, path, flags, mode), path);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openWith("open", NoFolder, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openWith("open64", NoFolder, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openWith("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openWith("openat64", dirfd, path, flags, mode);
}

ssize_t read(int fd, void *buffer, size_t size)
{
    if (isFault("read") && isWatched(fd)) {
        if (calls[fd]++ > 0) {
            errno = EIO;
            return -1;
        }
        size = size < 64 ? size : 64;
    }
    if (isFault("hang") && isWatched(fd)) {
        for (;;)
            pause();
    }
    if (isFault("eof") && isWatched(fd)) {
        if (calls[fd]++ > 0)
            return 0;
        size = size < 64 ? size : 64;
    }
    return real<ssize_t (*)(int, void *, size_t)>("read")(fd, buffer, size);
}

ssize_t write(int fd, const void *buffer, size_t size)
{
    if (isFault("write") && isWatched(fd)) {
        if (calls[fd]++ > 0) {
            errno = ENOSPC;
            return -1;
        }
        size = size < 64 ? size : 64;
    }
    return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, buffer, size);
}

ssize_t writev(int fd, const struct iovec *pieces, int count)
{
    if (isFault("write") && isWatched(fd)) {
        if (calls[fd]++ > 0 || count <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t size = pieces[0].iov_len < 64 ? pieces[0].iov_len : 64;
        return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, pieces[0].iov_base, size);
    }
    return real<ssize_t (*)(int, const struct iovec *, int)>("writev")(fd, pieces, count);
}

int fsync(int fd)
{
    if (isFault("fsync") && isWatched(fd)) {
        errno = EIO;
        return -1;
    }
    return real<int (*)(int)>("fsync")(fd);
}

int fchmod(int fd, mode_t mode)
{
    if (isFault("fchmod") && isWatched(fd)) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int close(int fd)
{
    const bool fail = isFault("close") && isWatched(fd);
    if (fd >= 0 && fd < MaxDescriptors)
        watched[fd] = false;
    const int result = real<int (*)(int)>("close")(fd);
    if (fail) {
        errno = EIO;
        return -1;
    }
    return result;
}

int rename(const char *from, const char *to)
{
    if (matches(to)) {
        if (isFault("kill-before-rename"))
            kill(getpid(), SIGKILL);
        if (isFault("rename")) {
            errno = EIO;
            return -1;
        }
    }
    return real<int (*)(const char *, const char *)>("rename")(from, to);
}

} // extern "C"
