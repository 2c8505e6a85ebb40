#include "LayoutStore.h"

#include "AppError.h"
#include "FileSystem.h"

#include "LayoutFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdint>

namespace {

// How long a save waits for another copy's save to end.
constexpr int LockWaitMs = 3000;

// Temporary files are "sys.ini.cafelayout-" and six letters or digits: a
// name no one else uses, so that leftovers can be told from other files.
const QString TemporaryInfix = QStringLiteral(".cafelayout-");
constexpr qsizetype TemporaryTagLength = 6;
constexpr char TagCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

std::string native(const std::string &path)
{
    return native(QString::fromStdString(path));
}

// The error of a save that did not happen, with what stopped it when that is
// not the file itself.
[[noreturn]] void unableToWrite(const QString &path, const std::string &why = {})
{
    throw AppError("Unable to write to " + native(path) + (why.empty() ? "" : ": " + why));
}

[[noreturn]] void unableToRead(const QString &path, const std::string &why = {})
{
    throw AppError("Unable to read " + native(path) + (why.empty() ? "" : ": " + why));
}

constexpr const char *TooLargeReason = "larger than 256 MiB";
static_assert(layout::MaxLayoutFileBytes == std::uint64_t{256} << 20, "the reason names the limit");

QString temporaryPath(const QString &target)
{
    QString tag;
    for (qsizetype i = 0; i < TemporaryTagLength; ++i)
        tag += QChar(TagCharacters[QRandomGenerator::global()->bounded(int(sizeof TagCharacters - 1))]);
    return target + TemporaryInfix + tag;
}

bool isTemporaryOf(const QString &name, const QString &fileName)
{
    const QString prefix = fileName + TemporaryInfix;
    if (name.size() != prefix.size() + TemporaryTagLength || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
    });
}

// Only called with the lock held: no other copy is writing a temporary file,
// so every one there was left by a save that never finished.
void removeLeftovers(const QString &target)
{
    const QFileInfo file(target);
    const QFileInfoList entries = file.dir().entryInfoList({file.fileName() + TemporaryInfix + "*"},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isTemporaryOf(entry.fileName(), file.fileName()))
            FileSystem::RemoveFile(entry.filePath().toStdString());
    }
}

// Writes the file's text to a new temporary file beside `target`, flushed to
// the disk, and renames it over `target`. Nothing is left behind on failure.
bool replaceWith(const std::string &target, const layout::IniDocument &file, bool keepPermissions)
{
    std::string temporary;
    FileSystem::Handle handle{};
    bool created = false;
    for (int attempt = 0; attempt < 8 && !created; ++attempt) {
        temporary = temporaryPath(QString::fromStdString(target)).toStdString();
        created = FileSystem::CreateNewFile(temporary, handle);
    }
    if (!created)
        return false;
    bool written = file.writeOut([handle](std::span<const std::string_view> pieces) {
        return FileSystem::WriteAll(handle, pieces);
    }) && (!keepPermissions || FileSystem::CopyPermissions(handle, target)) && FileSystem::FlushToDisk(handle);
    written = FileSystem::CloseFile(handle) && written;
    if (written && FileSystem::ReplaceFile(temporary, target))
        return true;
    FileSystem::RemoveFile(temporary);
    return false;
}

// The lock that makes a save one step against other copies, held from the
// read to the rename. It lies beside the file that is replaced (after links
// are followed), so that copies whose sys.ini links to one file take turns
// too. Asked for every few milliseconds while another copy holds it, until
// LockWaitMs have passed; then the save fails. Where no lock file can be had
// at all (the folder refuses it, is gone, or the disk is full), nothing will
// change by waiting: the save fails at once, with the text of any file that
// cannot be written. A lock file this user may not open is waited for as a
// busy one (its maker opens it to others as soon as it is made); one that
// stays so fails the save with a text that names it, since it is the lock
// file, not sys.ini, that stands in the way.
class FileLock {
public:
    FileLock(const QString &file, const std::string &target) : m_path(target + ".lock")
    {
        const QDeadlineTimer deadline(LockWaitMs);
        for (;;) {
            const FileSystem::LockResult result = FileSystem::TryLock(m_path, m_handle);
            switch (result) {
            case FileSystem::LockResult::Locked:
                return;
            case FileSystem::LockResult::NotAFile:
                unableToWrite(file, "the lock file " + native(m_path) + " is not a regular file");
            case FileSystem::LockResult::CannotMake:
                unableToWrite(file);
            case FileSystem::LockResult::Busy:
            case FileSystem::LockResult::Forbidden:
                break;
            }
            if (deadline.hasExpired()) {
                if (result == FileSystem::LockResult::Forbidden)
                    unableToWrite(file, "the lock file " + native(m_path)
                                            + " may not be opened by this user; it holds no data and may be deleted");
                unableToWrite(file);
            }
            QThread::msleep(QRandomGenerator::global()->bounded(1, 6));
        }
    }
    ~FileLock() { FileSystem::Unlock(m_path, m_handle); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    std::string m_path;
    FileSystem::Handle m_handle{};
};

} // namespace

QString LayoutFilePath()
{
    return QString::fromStdString(layout::layoutFilePath(QCoreApplication::applicationFilePath().toStdString()));
}

layout::IniDocument ReadLayoutFile(const QString &path)
{
    layout::ByteBuffer bytes;
    switch (FileSystem::ReadRegularFile(path.toStdString(), bytes, layout::MaxLayoutFileBytes)) {
    case FileSystem::ReadResult::Read:
        return layout::IniDocument(std::move(bytes));
    case FileSystem::ReadResult::Missing:
        return {};
    case FileSystem::ReadResult::NotAFile:
        unableToRead(path, "not a regular file");
    case FileSystem::ReadResult::TooLarge:
        unableToRead(path, TooLargeReason);
    case FileSystem::ReadResult::CannotOpen:
    case FileSystem::ReadResult::ReadError:
        break;
    }
    unableToRead(path);
}

void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update)
{
    // A symbolic link stays; the file it leads to is replaced, and locked.
    const std::string target = FileSystem::FollowLinks(path.toStdString());
    if (target.empty())
        unableToWrite(path);
    const FileLock lock(path, target);
    removeLeftovers(QString::fromStdString(target));

    layout::ByteBuffer stored;
    const FileSystem::ReadResult read = FileSystem::ReadRegularFile(target, stored, layout::MaxLayoutFileBytes);
    if (read == FileSystem::ReadResult::TooLarge)
        unableToWrite(path, TooLargeReason);
    if ((read != FileSystem::ReadResult::Read && read != FileSystem::ReadResult::Missing)
        || (read == FileSystem::ReadResult::Read && !FileSystem::MayReplace(target)))
        unableToWrite(path);

    layout::IniDocument file(std::move(stored));
    update(file);
    // What Load would refuse is not written: the old file stays.
    if (file.size() > layout::MaxLayoutFileBytes)
        unableToWrite(path, TooLargeReason);
    if (!replaceWith(target, file, read == FileSystem::ReadResult::Read))
        unableToWrite(path);
}
