// The layout file under the conditions Windows brings, run as a Windows
// program under Wine: another program holding the file for a moment or for
// long (filehold.exe), the read-only, hidden and system attributes, a full
// disk, a copy killed mid-save, two copies taking turns (layoutfile_client.exe),
// and folders past the 260-character limit.
#include "AppError.h"
#include "ExtendedPath.h"
#include "FileSystem.h"
#include "LayoutFileKit.h"
#include "LayoutStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include <windows.h>

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString unableToWrite(const QString &path)
{
    return "Unable to write to " + QDir::toNativeSeparators(path);
}

// The test programs beside this one (filehold.exe, layoutfile_client.exe).
QString helper(const QString &name)
{
    return QCoreApplication::applicationDirPath() + '/' + name;
}

// The next line a process prints, without its line end; empty when none
// comes within `ms`.
QByteArray nextLine(QProcess &process, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return process.readLine().trimmed();
}

constexpr DWORD Shown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD attributes(const QString &path)
{
    return GetFileAttributesW(native(path).c_str()) & Shown;
}

std::optional<FILETIME> creationTime(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return data.ftCreationTime;
}

bool setCreationTime(const QString &path, const FILETIME &time)
{
    const HANDLE file = CreateFileW(native(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool set = SetFileTime(file, &time, nullptr, nullptr);
    CloseHandle(file);
    return set;
}

bool sameTime(const std::optional<FILETIME> &a, const FILETIME &b)
{
    return a && a->dwLowDateTime == b.dwLowDateTime && a->dwHighDateTime == b.dwHighDateTime;
}

// The file as layoutfile_client's n-th save of `tag` leaves it, started from
// `bytes`: count = n in [sys], Round = n in section <tag><n>.
QByteArray afterSaves(const QByteArray &bytes, const std::string &tag, int saves)
{
    layout::IniDocument file(bytes.toStdString());
    for (int n = 1; n <= saves; ++n) {
        file.writeInteger("sys", "count", n);
        file.writeInteger(tag + std::to_string(n), "Round", n);
    }
    return QByteArray::fromStdString(file.bytes());
}

} // namespace

class TestWindowsLayoutFile : public QObject, LayoutFolder {
    Q_OBJECT
private slots:
    void init();

    void extendedPath_data();
    void extendedPath();
    void manifestAsksForLongPaths();
    void longFolder_data();
    void longFolder();

    void keepsAttributes_data();
    void keepsAttributes();
    void keepsCreationTime();
    void readOnlyRefused();
    void busyFile_data();
    void busyFile();
    void heldWhenTheSaveStarts_data();
    void heldWhenTheSaveStarts();
    void readOnlyLockLeftBehind();
    void fullDiskKeepsOldFile();
    void readOnlyDiskAnswersAtOnce();

    void killedMidSaveTearsNothing();
    void twoCopiesTakeTurns();
};

void TestWindowsLayoutFile::init()
{
    renewFolder();
}

void TestWindowsLayoutFile::extendedPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // %CWD%: the current folder, %DRIVE%: its drive

    const QString deep = "C:\\" + QString(300, 'a') + "\\sys.ini";
    QTest::newRow("drive") << "C:\\cafe\\sys.ini" << "\\\\?\\C:\\cafe\\sys.ini";
    QTest::newRow("drive, slashes") << "C:/cafe/sys.ini" << "\\\\?\\C:\\cafe\\sys.ini";
    QTest::newRow("dot and dot-dot") << "C:\\cafe\\.\\old\\..\\sys.ini" << "\\\\?\\C:\\cafe\\sys.ini";
    QTest::newRow("trailing dot and blank") << "C:\\cafe\\sys.ini. " << "\\\\?\\C:\\cafe\\sys.ini";
    QTest::newRow("Chinese folder") << "C:\\網咖 佈置 (二樓)\\sys.ini" << "\\\\?\\C:\\網咖 佈置 (二樓)\\sys.ini";
    QTest::newRow("past 260 characters") << deep << "\\\\?\\" + deep;
    QTest::newRow("network share") << "\\\\server\\share\\cafe\\sys.ini" << "\\\\?\\UNC\\server\\share\\cafe\\sys.ini";
    QTest::newRow("network share, slashes") << "//server/share/cafe/sys.ini" << "\\\\?\\UNC\\server\\share\\cafe\\sys.ini";
    QTest::newRow("relative") << "sys.ini" << "\\\\?\\%CWD%\\sys.ini";
    QTest::newRow("relative, dot-dot") << "sub\\..\\sys.ini" << "\\\\?\\%CWD%\\sys.ini";
    QTest::newRow("from the current drive's root") << "\\cafe\\sys.ini" << "\\\\?\\%DRIVE%\\cafe\\sys.ini";
    QTest::newRow("already extended") << "\\\\?\\C:\\cafe\\sys.ini" << "\\\\?\\C:\\cafe\\sys.ini";
    QTest::newRow("already extended share") << "\\\\?\\UNC\\server\\share\\sys.ini" << "\\\\?\\UNC\\server\\share\\sys.ini";
    QTest::newRow("device") << "\\\\.\\NUL" << "\\\\.\\NUL";
    QTest::newRow("empty") << "" << "";
}

void TestWindowsLayoutFile::extendedPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QVERIFY(QDir::setCurrent(dir->path()));
    const QString current = QDir::toNativeSeparators(QDir::currentPath());
    expected.replace("%CWD%", current).replace("%DRIVE%", current.left(2));
    QCOMPARE(QString::fromStdWString(FileSystem::ExtendedPath(path.toStdWString())), expected);
}

// The program's manifest, as Windows reads it when it starts the program:
// well-formed (an activation context is made from it), run as the user who
// starts it, and aware of long paths.
void TestWindowsLayoutFile::manifestAsksForLongPaths()
{
    const std::wstring program = native(QFileInfo(CAFELAYOUT_PROGRAM).absoluteFilePath());
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = program.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE activation = CreateActCtxW(&context);
    QVERIFY2(activation != INVALID_HANDLE_VALUE, qPrintable(QString("error %1").arg(GetLastError())));
    ReleaseActCtx(activation);

    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY(module);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    QVERIFY(resource);
    const QByteArray manifest(static_cast<const char *>(LockResource(LoadResource(module, resource))),
                              qsizetype(SizeofResource(module, resource)));
    FreeLibrary(module);
    QVERIFY(manifest.contains(
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"));
    QVERIFY(manifest.contains("<requestedExecutionLevel level=\"asInvoker\""));
}

void TestWindowsLayoutFile::longFolder_data()
{
    QTest::addColumn<int>("length"); // of the file's full path
    // Its temporary file, "sys.ini.cafelayout-XXXXXX", is 18 characters longer.
    QTest::newRow("file within 260 characters, its temporary file beyond") << 250;
    QTest::newRow("file beyond 260 characters") << 300;
}

// Saves, leftovers and all, work in a folder whose paths pass Windows' old
// limit of 260 characters. (Wine does not keep that limit; Windows does,
// unless the path has the \\?\ form or the program is long-path aware.)
void TestWindowsLayoutFile::longFolder()
{
    QFETCH(int, length);
    QString folder = dir->path();
    const int fileName = int(QStringLiteral("\\sys.ini").size());
    while (QDir::toNativeSeparators(folder).size() + fileName < length) {
        const int missing = length - fileName - int(QDir::toNativeSeparators(folder).size()) - 1;
        folder += '/' + QString(std::min(missing, 60), QChar(missing > 60 ? 'f' : 'g'));
    }
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/sys.ini";
    QCOMPARE(QDir::toNativeSeparators(file).size(), length);

    QCOMPARE(setLeft(file, 5), QString()); // made
    store(folder + "/sys.ini.cafelayout-Ab12Cd", "left by a crash");
    QCOMPARE(setLeft(file, 240), QString()); // replaced
    QCOMPARE(contents(file), QByteArray("[PC1]\r\nLeft=240\r\n"));
    QCOMPARE(othersIn(folder).join(" "), QString());
}

void TestWindowsLayoutFile::keepsAttributes_data()
{
    QTest::addColumn<DWORD>("before");
    QTest::addColumn<DWORD>("after");
    constexpr DWORD Hidden = FILE_ATTRIBUTE_HIDDEN, System = FILE_ATTRIBUTE_SYSTEM, Archive = FILE_ATTRIBUTE_ARCHIVE;
    QTest::newRow("hidden") << (Hidden | Archive) << (Hidden | Archive);
    QTest::newRow("system") << (System | Archive) << (System | Archive);
    QTest::newRow("hidden and system") << (Hidden | System | Archive) << (Hidden | System | Archive);
    // A change marks the file for the next backup, as a write in place does.
    QTest::newRow("hidden, backed up") << Hidden << (Hidden | Archive);
    QTest::newRow("none, backed up") << DWORD(FILE_ATTRIBUTE_NORMAL) << Archive;
}

// A save keeps the attributes the old file had, as a write in place would.
void TestWindowsLayoutFile::keepsAttributes()
{
    QFETCH(DWORD, before);
    QFETCH(DWORD, after);
    store(path, Layout);
    QVERIFY(SetFileAttributesW(native(path).c_str(), before));
    // (Wine shows every file as marked for backup.)
    QCOMPARE(attributes(path) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE), before & Shown & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));

    QCOMPARE(setLeft(path, 240), QString());
    QCOMPARE(attributes(path), after);
    QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
    QCOMPARE(ReadLayoutFile(path).readInteger("PC1", "Left", -1), 240); // Load reads it as any file
    QCOMPARE(othersIn(dir->path()).join(" "), QString());
}

// A save keeps the file's creation time, as a write in place would.
void TestWindowsLayoutFile::keepsCreationTime()
{
    store(path, Layout);
    SYSTEMTIME newYear{2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME created{};
    QVERIFY(SystemTimeToFileTime(&newYear, &created));
    QVERIFY(setCreationTime(path, created));
    if (!sameTime(creationTime(path), created))
        QSKIP("this file system does not keep a creation time a program sets (Wine on Linux does not)");

    QCOMPARE(setLeft(path, 240), QString());
    QVERIFY(sameTime(creationTime(path), created));
}

// A file marked read-only is never replaced, whatever else it is marked.
void TestWindowsLayoutFile::readOnlyRefused()
{
    store(path, Layout);
    QVERIFY(SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(setLeft(path, 240), unableToWrite(path));
    QCOMPARE(contents(path), Layout);
    QCOMPARE(attributes(path) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(othersIn(dir->path()).join(" "), QString());
    QVERIFY(SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL));
}

void TestWindowsLayoutFile::busyFile_data()
{
    QTest::addColumn<QString>("sharing");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("blocks"); // whether the hold keeps the file from being replaced

    QTest::newRow("no sharing, 300 ms") << "none" << 300 << true;
    QTest::newRow("read sharing, 300 ms") << "read" << 300 << true;
    QTest::newRow("read-write sharing, 300 ms") << "read-write" << 300 << true;
    QTest::newRow("read-write-delete sharing, 300 ms") << "read-write-delete" << 300 << false;
    QTest::newRow("no sharing, 10 s") << "none" << 10000 << true;
    QTest::newRow("read sharing, 10 s") << "read" << 10000 << true;
    QTest::newRow("read-write sharing, 10 s") << "read-write" << 10000 << true;
}

// Another program (a virus scanner, an indexer, a backup tool) opens the file
// just as it is to be replaced. A save waits out a hold of a moment; a hold
// of seconds fails it with the file unchanged byte for byte.
void TestWindowsLayoutFile::busyFile()
{
    QFETCH(QString, sharing);
    QFETCH(int, holdMs);
    QFETCH(bool, blocks);
    store(path, Layout);

    QProcess holder;
    holder.start(helper("filehold.exe"), {QDir::toNativeSeparators(path), sharing, QString::number(holdMs)});
    QVERIFY(holder.waitForStarted(30000));
    QByteArray held;
    bool blocked = false;
    const QString error = setLeft(path, 240, [&] {
        holder.write("\n");
        held = nextLine(holder);
        // The hold really keeps the file from being renamed over (which needs
        // to open it for deletion) in the modes that block.
        const HANDLE probe = CreateFileW(native(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        blocked = probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
    });
    // The hold for long has done its part once the save has given up.
    if (holdMs >= 1000)
        holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(held, QByteArray("holding"));
    QCOMPARE(blocked, blocks);

    if (holdMs < 1000 || !blocks) {
        QCOMPARE(error, QString());
        QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
    } else {
        QCOMPARE(error, unableToWrite(path));
        QCOMPARE(contents(path), Layout);
    }
    QCOMPARE(othersIn(dir->path()).join(" "), QString());
}

void TestWindowsLayoutFile::heldWhenTheSaveStarts_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::newRow("no sharing, 500 ms") << 500;
    QTest::newRow("no sharing, 10 s") << 10000;
}

// Another program holds the file with no sharing at all when the save
// begins, so that even its read is refused: the read is tried again as the
// rename is. A hold of half a second delays the save; a hold of seconds
// fails it, the file unchanged byte for byte.
void TestWindowsLayoutFile::heldWhenTheSaveStarts()
{
    QFETCH(int, holdMs);
    store(path, Layout);
    QProcess holder;
    holder.start(helper("filehold.exe"), {QDir::toNativeSeparators(path), "none", QString::number(holdMs)});
    QVERIFY(holder.waitForStarted(30000));
    holder.write("\n");
    QCOMPARE(nextLine(holder), QByteArray("holding"));

    QElapsedTimer timer;
    timer.start();
    const QString error = setLeft(path, 240);
    const qint64 elapsed = timer.elapsed();
    if (holdMs >= 1000)
        holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    qInfo("held %d ms with no sharing: the save answered after %lld ms", holdMs, elapsed);
    if (holdMs < 1000) {
        QCOMPARE(error, QString());
        QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
    } else {
        QCOMPARE(error, unableToWrite(path));
        QCOMPARE(contents(path), Layout);
    }
    QCOMPARE(othersIn(dir->path()).join(" "), QString());
}

// A lock file left behind that is marked read-only (as one of another user
// would refuse writing) does not stop the next save: the lock needs the file
// open for reading only. (Wine run as root opens it for writing all the
// same, and the save then removes it with its own lock.)
void TestWindowsLayoutFile::readOnlyLockLeftBehind()
{
    store(path, Layout);
    const QString lock = path + ".lock";
    store(lock, "");
    QVERIFY(SetFileAttributesW(native(lock).c_str(), FILE_ATTRIBUTE_READONLY));
    // Taken at the first try, not seen as another copy's (which a save would
    // wait on for 3 s and then fail): the lock layer's own answer, not a time.
    FileSystem::Handle handle{};
    QCOMPARE(FileSystem::TryLock(lock.toStdString(), handle), FileSystem::LockResult::Locked);
    FileSystem::Unlock(lock.toStdString(), handle);
    if (!QFileInfo::exists(lock)) { // removed on letting go where it opened for writing (Wine as root)
        store(lock, "");
        QVERIFY(SetFileAttributesW(native(lock).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    QCOMPARE(setLeft(path, 240), QString());
    QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
    SetFileAttributesW(native(lock).c_str(), FILE_ATTRIBUTE_NORMAL);
    QFile::remove(lock);
}

// Run by small-disk.sh --read-only, which mounts a file system holding a
// sys.ini read-only and names it in CAFELAYOUT_SMALL_DISK: no lock file can
// be made there, which no wait would change. The save fails at once
// (CannotMake, not Busy, which would be waited on for 3 s) with the plain
// text, and the file is left as it is.
void TestWindowsLayoutFile::readOnlyDiskAnswersAtOnce()
{
    const QString disk = qEnvironmentVariable("CAFELAYOUT_SMALL_DISK");
    if (disk.isEmpty())
        QSKIP("needs a read-only file system (run by small-disk.sh --read-only)");
    const QString file = QDir(disk).filePath("sys.ini");
    const QByteArray before = contents(file);
    QVERIFY(!before.isEmpty());

    FileSystem::Handle handle{};
    QCOMPARE(FileSystem::TryLock((file + ".lock").toStdString(), handle), FileSystem::LockResult::CannotMake);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(setLeft(file, 240), unableToWrite(file));
    const qint64 elapsed = timer.elapsed();
    qInfo("a save on a read-only disk answered after %lld ms", elapsed);
    QVERIFY2(elapsed < 2000, "refused at once, not waited on as a busy lock");
    QCOMPARE(contents(file), before);
    QCOMPARE(othersIn(disk).join(" "), QString());
}

// Run by small-disk.sh, which mounts a small file system and names it in
// CAFELAYOUT_SMALL_DISK: a save that finds the disk full fails and leaves
// the old file byte for byte, and nothing else behind.
void TestWindowsLayoutFile::fullDiskKeepsOldFile()
{
    const QString disk = qEnvironmentVariable("CAFELAYOUT_SMALL_DISK");
    if (disk.isEmpty())
        QSKIP("needs a small file system (run by small-disk.sh)");
    const QString file = QDir(disk).filePath("sys.ini");
    store(file, Layout);
    QFile filler(QDir(disk).filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    QString error;
    try {
        UpdateLayoutFile(file, [](layout::IniDocument &ini) {
            for (int n = 1; n <= 60; ++n)
                ini.writeString("PC" + std::to_string(n), "Caption", "PC" + std::to_string(n));
        });
    } catch (const AppError &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, unableToWrite(file));
    QCOMPARE(contents(file), Layout);
    QCOMPARE(othersIn(disk).join(" "), QString("filler"));

    // With room again, the same save goes through: it was the disk.
    QVERIFY(QFile::remove(filler.fileName()));
    QCOMPARE(setLeft(file, 240), QString());
    QVERIFY(contents(file).contains("Left=240\r\n"));
}

// A copy killed (TerminateProcess, as the Task Manager ends a program) while
// it saves a 2 MB file over and over: each time the file is whole, the old or
// the new, byte for byte; the next save takes the dead copy's lock over and
// removes its leftovers.
void TestWindowsLayoutFile::killedMidSaveTearsNothing()
{
    QByteArray big = Layout;
    while (big.size() < 2 * 1024 * 1024)
        big += "; " + QByteArray(96, 'c') + "\r\n";
    constexpr int Kills = 12;
    int leftBehind = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        store(path, big);
        QProcess copy;
        copy.start(helper("layoutfile_client.exe"), {path, "saves", "K", "100000"});
        QVERIFY(copy.waitForStarted(30000));
        QCOMPARE(nextLine(copy, 60000), QByteArray("saved 1"));
        QTest::qSleep(QRandomGenerator::global()->bounded(0, 200));
        copy.kill();
        QVERIFY(copy.waitForFinished(30000));

        const QByteArray now = contents(path);
        const int saves = int(layout::IniDocument(now.toStdString()).readInteger("sys", "count", -1));
        QVERIFY2(saves >= 1 && now == afterSaves(big, "K", saves),
                 qPrintable(QString("kill %1: the file is not what save %2 wrote").arg(kill).arg(saves)));
        if (!othersIn(dir->path()).isEmpty())
            ++leftBehind;
        QCOMPARE(setLeft(path, 240), QString());
        QCOMPARE(othersIn(dir->path()).join(" "), QString());
    }
    qInfo("%d kills, %d of them left a temporary file or lock behind", Kills, leftBehind);
}

// Two copies save into one file at once, each into sections of its own: they
// take turns, and every save a copy reported as done is in the file.
void TestWindowsLayoutFile::twoCopiesTakeTurns()
{
    constexpr int Rounds = 40;
    const QStringList tags{"A", "B"};
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString &tag : tags) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->start(helper("layoutfile_client.exe"), {path, "saves", tag, QString::number(Rounds)});
        QVERIFY(copies.back()->waitForStarted(30000));
    }
    for (const auto &copy : copies)
        QVERIFY(copy->waitForFinished(120000));

    const layout::IniDocument file = ReadLayoutFile(path);
    int saved = 0;
    for (std::size_t t = 0; t < copies.size(); ++t) {
        QCOMPARE(copies[t]->exitStatus(), QProcess::NormalExit);
        const QList<QByteArray> lines = copies[t]->readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), Rounds);
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("saved ")) {
                ++saved;
                const std::string section = tags[int(t)].toStdString() + line.mid(6).toStdString();
                QCOMPARE(file.readString(section, "Round", ""), line.mid(6).toStdString());
            } else {
                QVERIFY2(line.endsWith(": " + unableToWrite(path).toUtf8()), line.constData());
            }
        }
    }
    QVERIFY(saved >= Rounds); // taking turns, not one copy locked out
    QCOMPARE(othersIn(dir->path()).join(" "), QString());
}

QTEST_GUILESS_MAIN(TestWindowsLayoutFile)
#include "tst_windows_layoutfile.moc"
