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

namespace {

// How long a save waits for another copy's save to end.
constexpr int LockWaitMs = 3000;

// Temporary files are "sys.ini.cafelayout-" and six letters or digits: a
// name no one else uses, so that leftovers can be told from other files.
const QString TemporaryInfix = QStringLiteral(".cafelayout-");
constexpr qsizetype TemporaryTagLength = 6;
constexpr char TagCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void unableToWrite(const QString &path)
{
    throw AppError("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
}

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

// Writes `bytes` to a new temporary file beside `target`, flushed to the
// disk, and renames it over `target`. Nothing is left behind on failure.
bool replaceWith(const std::string &target, const std::string &bytes, bool keepPermissions)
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
    bool written = FileSystem::WriteAll(handle, bytes)
        && (!keepPermissions || FileSystem::CopyPermissions(handle, target)) && FileSystem::FlushToDisk(handle);
    written = FileSystem::CloseFile(handle) && written;
    if (written && FileSystem::ReplaceFile(temporary, target))
        return true;
    FileSystem::RemoveFile(temporary);
    return false;
}

// The lock that makes a save one step against other copies, held from the
// read to the rename. Asked for every few milliseconds until LockWaitMs have
// passed; then, or when the lock file cannot be made at all, the save fails.
class FileLock {
public:
    explicit FileLock(const QString &file) : m_path((file + ".lock").toStdString())
    {
        const QDeadlineTimer deadline(LockWaitMs);
        for (;;) {
            const FileSystem::LockResult result = FileSystem::TryLock(m_path, m_handle);
            if (result == FileSystem::LockResult::Locked)
                return;
            if (result == FileSystem::LockResult::Failed || deadline.hasExpired())
                unableToWrite(file);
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
    if (FileSystem::ReadRegularFile(path.toStdString(), bytes, layout::MaxLayoutFileBytes) != FileSystem::ReadResult::Read)
        return {};
    return layout::IniDocument(bytes.view());
}

void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update)
{
    const FileLock lock(path);
    // A symbolic link stays; the file it leads to is replaced.
    const std::string target = FileSystem::FollowLinks(path.toStdString());
    if (target.empty())
        unableToWrite(path);
    removeLeftovers(QString::fromStdString(target));

    layout::ByteBuffer stored;
    const FileSystem::ReadResult read = FileSystem::ReadRegularFile(target, stored, layout::MaxLayoutFileBytes);
    if ((read != FileSystem::ReadResult::Read && read != FileSystem::ReadResult::Missing)
        || (read == FileSystem::ReadResult::Read && !FileSystem::MayReplace(target)))
        unableToWrite(path);

    layout::IniDocument file(stored.view());
    update(file);
    if (!replaceWith(target, file.bytes(), read == FileSystem::ReadResult::Read))
        unableToWrite(path);
}
