#include "LayoutStore.h"

#include "AppError.h"

#include "LayoutFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#ifdef _WIN32
// Stand-in until the file calls get their Windows counterparts of their own:
// _commit flushes to the disk; a Windows file has no owner and group to keep.
#include <io.h>
static int fsync(int fd) { return _commit(fd); }
static int fchown(int, unsigned, unsigned) { return 0; }
#else
#include <unistd.h>
#endif

namespace {

constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

[[noreturn]] void unableToWrite(const QString &path)
{
    throw AppError("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
}

// The file's bytes; empty when there is no file. Nothing when a file is there
// but cannot be read (no read permission, a folder in its place).
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

QString LayoutFilePath()
{
    return QString::fromStdString(layout::layoutFilePath(QCoreApplication::applicationFilePath().toStdString()));
}

layout::IniDocument ReadLayoutFile(const QString &path)
{
    const QByteArray bytes = readBytes(path).value_or(QByteArray());
    return layout::IniDocument(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update)
{
    const QFileInfo existing(path);
    if (existing.exists() && (!existing.isWritable() || !(existing.permissions() & AnyWrite)))
        unableToWrite(path);
    const std::optional<QByteArray> stored = readBytes(path);
    if (!stored)
        unableToWrite(path);

    layout::IniDocument file(std::string_view(stored->constData(), std::size_t(stored->size())));
    update(file);
    const std::string bytes = file.bytes();

    // Unbuffered, so that a full disk fails the write itself: a failure met
    // only while a buffer is flushed at commit goes unreported, and an empty
    // file would replace the old one. The data reaches the disk before the
    // rename, so a crash leaves either the old file or the new one.
    QSaveFile out(path);
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size())
        && fsync(out.handle()) == 0;
    // The new file takes the old one's owner and group, as an update in place
    // would keep them: root saving a user's layout must leave it the user's.
    if (written && existing.exists() && fchown(out.handle(), existing.ownerId(), existing.groupId()) != 0) {
        // Not allowed to anyone but root: the writer owns the new file.
    }
    if (!written) {
        out.cancelWriting(); // the temporary file goes, the old file stays untouched
        unableToWrite(path);
    }
    if (!out.commit())
        unableToWrite(path);
}
