#include "LayoutStore.h"

#include "AppError.h"

#include "LayoutFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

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

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        unableToWrite(path);
    if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        unableToWrite(path); // the temporary file is removed, the old file untouched
    if (!out.commit())
        unableToWrite(path);
}
