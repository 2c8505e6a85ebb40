#include "FileSystem.h"

#include "ExtendedPath.h"

#include <windows.h>
// windows.h names ReplaceFileW "ReplaceFile" by a macro, which would rename
// FileSystem::ReplaceFile below and leave the callers' one undefined.
#undef ReplaceFile

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace FileSystem {
namespace {

std::wstring utf16(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

// A path as the calls below take it: UTF-16, absolute, with the \\?\ prefix,
// so that a file deep in a long folder (its temporary file's name is 18
// characters longer than its own) is reached even where the system keeps
// the 260-character limit.
std::wstring wide(const std::string &path)
{
    return ExtendedPath(utf16(path));
}

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

HANDLE handleOf(Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A virus scanner, an indexer or a backup tool opens a new or changed file
// for a moment; a rename of that file or over it fails meanwhile with one of
// these.
bool busy(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A file another program opened without sharing it cannot be opened at all
// meanwhile, to read it either.
bool notShared(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Such a moment passes: a call that meets a busy file (as `isBusy` tells from
// the error) is tried again, four times 250 ms apart, so for about a second
// in all; a file held for longer fails it. Any other failure fails at once.
template<typename Call>
bool retriedWhileBusy(Call call, bool (*isBusy)(DWORD) = busy)
{
    constexpr int Retries = 4;
    constexpr DWORD PauseMs = 250;
    for (int retry = 0;; ++retry) {
        if (call())
            return true;
        const DWORD error = GetLastError();
        if (retry == Retries || !isBusy(error))
            return false;
        Sleep(PauseMs);
    }
}

// Flushes the file's data and its entry, the rename that put it there among
// them (a flush of a file commits the file system's journal up to it).
bool flushFile(const std::wstring &path)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool opened = retriedWhileBusy([&] {
        file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    if (!opened)
        return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) && flushed;
}

} // namespace

ReadResult ReadRegularFile(const std::string &path, layout::ByteBuffer &bytes, std::uint64_t limit)
{
    bytes = {};
    const std::wstring name = wide(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    retriedWhileBusy(
        [&] {
            file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        },
        notShared);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing(error))
            return ReadResult::Missing;
        // A folder opens only with backup semantics: refused here for what it is.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return folder ? ReadResult::NotAFile : ReadResult::CannotOpen;
    }
    const auto fail = [file](ReadResult result) {
        CloseHandle(file);
        return result;
    };
    // Only a file on a disk: not a pipe, a console or a device such as NUL.
    if (GetFileType(file) != FILE_TYPE_DISK)
        return fail(ReadResult::NotAFile);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return fail(ReadResult::CannotOpen);
    const std::uint64_t expected = std::uint64_t(size.QuadPart);
    if (size.QuadPart < 0 || expected > limit || expected > std::numeric_limits<std::size_t>::max())
        return fail(ReadResult::TooLarge);

    layout::ByteBuffer data{std::size_t(expected)};
    std::size_t have = 0;
    for (;;) {
        // Once the size is read, one byte more tells whether the file ends there.
        char beyond = 0;
        const bool full = have == data.size();
        const DWORD wanted = full ? 1 : DWORD(std::min<std::size_t>(data.size() - have, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, full ? &beyond : data.data() + have, wanted, &got, nullptr) || (got > 0 && full))
            return fail(ReadResult::ReadError); // a failed read, or more than the size
        if (got == 0)
            break;
        have += got;
    }
    // The end came before the size, or the size changed while it was read.
    if (have != data.size() || !GetFileSizeEx(file, &size) || std::uint64_t(size.QuadPart) != expected)
        return fail(ReadResult::ReadError);
    CloseHandle(file);
    bytes = std::move(data);
    return ReadResult::Read;
}

std::string FollowLinks(const std::string &path)
{
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::vector<wchar_t> target(32768);
    const DWORD length = GetFinalPathNameByHandleW(file, target.data(), DWORD(target.size()), VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= target.size())
        return {};
    std::wstring result(target.data(), length);
    if (result.rfind(L"\\\\?\\UNC\\", 0) == 0)
        result = L"\\\\" + result.substr(8);
    else if (result.rfind(L"\\\\?\\", 0) == 0)
        result = result.substr(4);
    return utf8(result);
}

bool MayReplace(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool CreateNewFile(const std::string &path, Handle &handle)
{
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = reinterpret_cast<Handle>(file);
    return file != INVALID_HANDLE_VALUE;
}

bool WriteAll(Handle handle, std::span<const std::string_view> pieces)
{
    for (const std::string_view piece : pieces) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const DWORD chunk = DWORD(std::min<std::size_t>(piece.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(handleOf(handle), piece.data() + done, chunk, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
    }
    return true;
}

bool CopyPermissions(Handle handle, const std::string &like)
{
    // An update in place keeps the file's creation time and its hidden and
    // system marks, and marks it for the next backup (archive). Its security
    // is the folder's, as any file made there. A read-only file is never
    // replaced.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    WIN32_FILE_ATTRIBUTE_DATA old{};
    if (!GetFileAttributesExW(wide(like).c_str(), GetFileExInfoStandard, &old))
        return false;
    FILE_BASIC_INFO info{}; // the times left 0 stay as they are
    info.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    info.CreationTime.HighPart = LONG(old.ftCreationTime.dwHighDateTime);
    info.FileAttributes = (old.dwFileAttributes & Kept) | FILE_ATTRIBUTE_ARCHIVE;
    return SetFileInformationByHandle(handleOf(handle), FileBasicInfo, &info, sizeof info) != 0;
}

bool FlushToDisk(Handle handle)
{
    return FlushFileBuffers(handleOf(handle)) != 0;
}

bool CloseFile(Handle handle)
{
    return CloseHandle(handleOf(handle)) != 0;
}

bool ReplaceFile(const std::string &from, const std::string &to)
{
    // One rename, the old file gone and the new one in its place in the same
    // step. Not ReplaceFileW, though it is made for replacing a file: Wine's
    // moves the old file aside and deletes it before it moves the new one in
    // (a crash in between leaves no file at all), Windows' may fail after the
    // old file is gone (ERROR_UNABLE_TO_MOVE_REPLACEMENT). The attributes and
    // creation time it would carry over, CopyPermissions has given the new
    // file already; its security is the folder's, as any new file's.
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    const bool moved = retriedWhileBusy([&] {
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    });
    // Write-through covers a move between disks only: the flush makes the
    // rename itself durable.
    return moved && flushFile(target);
}

bool RemoveFile(const std::string &path)
{
    return DeleteFileW(wide(path).c_str()) != 0;
}

LockResult TryLock(const std::string &path, Handle &handle)
{
    // Looked at before it is opened: the handle below deletes what it opened
    // when it closes, and a folder or link of that name is no lock to delete.
    const auto notAFile = [](DWORD attributes) {
        return attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    };
    const std::wstring name = wide(path);
    if (notAFile(GetFileAttributesW(name.c_str())))
        return LockResult::NotAFile;
    // Deleted when the last handle to it closes, also when a process ends.
    // A link put there meanwhile is opened as itself, not followed.
    const auto create = [&] {
        return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE file = create();
    // Denied: the folder refuses a new file (read-only, a standard user's
    // Program Files), which waiting will not change; or a lock file is there
    // that this user may not write or delete (another user's, left behind),
    // which locks as well for reading; or its holder is letting go of it (its
    // deletion is pending), which opens in no way until it is gone. A lock
    // file gone between the two looks (its holder let go meanwhile) is asked
    // for again, a few times: a folder that refuses the file misses it every
    // time.
    constexpr int Looks = 4;
    for (int look = 0; file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED; ++look) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES && missing(GetLastError())) {
            if (look + 1 >= Looks)
                return LockResult::CannotMake;
            file = create();
            continue;
        }
        if (notAFile(attributes))
            return LockResult::NotAFile;
        file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return LockResult::Busy;
    }
    if (file == INVALID_HANDLE_VALUE)
        return notAFile(GetFileAttributesW(name.c_str())) ? LockResult::NotAFile : LockResult::CannotMake;
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(file);
        return busy ? LockResult::Busy : LockResult::CannotMake;
    }
    handle = reinterpret_cast<Handle>(file);
    return LockResult::Locked;
}

void Unlock(const std::string &, Handle handle)
{
    OVERLAPPED whole{};
    UnlockFileEx(handleOf(handle), 0, 1, 0, &whole);
    CloseHandle(handleOf(handle));
}

} // namespace FileSystem
