#pragma once

// Shared by the layout file tests of both systems: a fresh folder for each
// test, a stored file, its bytes read and written without the program's own
// code, one update through it, and what else a save left in the folder.

#include "AppError.h"
#include "LayoutStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// A test class's fresh, empty folder, and the layout file's path in it: the
// class calls renewFolder() from its init().
class LayoutFolder {
protected:
    void renewFolder()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        path = dir->filePath("sys.ini");
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

// A file of several sections with a comment the program must keep, longer
// than the 64 bytes a faulty read gives.
inline const QByteArray Layout = "[sys]\r\ncount=3\r\n; kept by hand\r\n"
                                 "[PC1]\r\nCaption=PC1\r\nLeft=10\r\nTop=10\r\nWidth=50\r\nHeight=30\r\n"
                                 "[PC2]\r\nCaption=PC2\r\nLeft=65\r\nTop=10\r\nWidth=50\r\nHeight=30\r\n";

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets Left of PC1 and returns the error text, or an empty string. `meanwhile`
// runs after the file was read, just before the new one is written.
inline QString setLeft(const QString &path, int left, const std::function<void()> &meanwhile = {})
{
    try {
        UpdateLayoutFile(path, [&](layout::IniDocument &file) {
            if (meanwhile)
                meanwhile();
            file.writeInteger("PC1", "Left", left);
        });
        return {};
    } catch (const AppError &error) {
        return QString::fromUtf8(error.what());
    }
}

// The folder's entries other than the layout file itself.
inline QStringList othersIn(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll("sys.ini");
    entries.sort();
    return entries;
}
