#include "LayoutStore.h"

#include "AppError.h"
#include "FileSystem.h"

#include "LayoutFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstring>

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
        return c.unicode() < 128 && std::strchr(TagCharacters, char(c.unicode())) != nullptr;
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

} // namespace

QString LayoutFilePath()
{
    return QString::fromStdString(layout::layoutFilePath(QCoreApplication::applicationFilePath().toStdString()));
}

layout::IniDocument ReadLayoutFile(const QString &path)
{
    std::string bytes;
    if (FileSystem::ReadRegularFile(path.toStdString(), bytes) != FileSystem::ReadResult::Read)
        return {};
    return layout::IniDocument(std::move(bytes));
}

void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update)
{
    QLockFile lock(path + ".lock");
    lock.setStaleLockTime(0); // a live copy's lock is never broken; a dead copy's always
    // Asked for again every few milliseconds (QLockFile's own wait doubles up
    // to seconds, and would lose every turn to a copy that saves often).
    const QDeadlineTimer deadline(LockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            unableToWrite(path);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 6));
    }

    // A symbolic link stays; the file it leads to is replaced.
    const std::string target = FileSystem::FollowLinks(path.toStdString());
    if (target.empty())
        unableToWrite(path);
    removeLeftovers(QString::fromStdString(target));

    std::string stored;
    const FileSystem::ReadResult read = FileSystem::ReadRegularFile(target, stored);
    if (read == FileSystem::ReadResult::Failed
        || (read == FileSystem::ReadResult::Read && !FileSystem::MayReplace(target)))
        unableToWrite(path);

    layout::IniDocument file(std::move(stored));
    update(file);
    if (!replaceWith(target, file.bytes(), read == FileSystem::ReadResult::Read))
        unableToWrite(path);
}
