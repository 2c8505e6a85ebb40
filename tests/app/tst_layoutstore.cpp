// Writing the layout file safely: every update replaces the file in one step,
// and a write that cannot be stored leaves the old file byte for byte. Faults
// of single system calls come from faultshim in a second process; so do a
// second copy saving at the same time and a crash in the middle of a save.
#include "AppError.h"
#include "FileSystem.h"
#include "LayoutFile.h"
#include "LayoutFileKit.h"
#include "LayoutStore.h"
#include "OtherUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <set>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray Stored = "[sys]\r\ncount=3\r\n; kept by hand\r\n[PC1]\r\nCaption=PC1\r\nLeft=10\r\n";

// Runs `check` in a child process that is killed after `seconds`: 0 when the
// check held, 1 when it did not, -1 when it hung or crashed.
int runWithin(unsigned seconds, const std::function<bool()> &check)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct ClientRun {
    bool finished = false; // ended by itself, neither killed nor hung
    int exitCode = -1;
    QString output;
};

// Runs layoutfile_client with `arguments`; with a fault, under faultshim,
// hurting `call` on the files that match `pattern`.
ClientRun runClient(const QStringList &arguments, const QString &call = {}, const QString &pattern = {})
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!call.isEmpty()) {
        environment.insert("LD_PRELOAD", FAULT_SHIM);
        environment.insert("CAFELAYOUT_FAULT", call);
        environment.insert("CAFELAYOUT_FAULT_PATH", pattern);
        // Under AddressSanitizer the shim is loaded before the sanitizer's
        // runtime, which it allows only when told.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    }
    client.setProcessEnvironment(environment);
    client.start(LAYOUTFILE_CLIENT, arguments);
    ClientRun run;
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished();
        return run;
    }
    run.finished = client.exitStatus() == QProcess::NormalExit;
    run.exitCode = client.exitCode();
    run.output = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    return run;
}

// A small file system that fills up, mounted for the test's lifetime.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const QString &where) : m_where(where.toLocal8Bit())
    {
        m_mounted = mount("tmpfs", m_where.constData(), "tmpfs", 0, "size=16k") == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            umount2(m_where.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_where;
    bool m_mounted = false;
};

} // namespace

class TestLayoutStore : public QObject, LayoutFolder {
    Q_OBJECT
private slots:
    void init();

    void updateKeepsEveryOtherByte();
    void firstWriteCreatesTheFile();
    void keepsPermissions();
    void keepsOwner();
    void writesThroughSymbolicLink();
    void readingCreatesNothing();
    void hostileFiles_data();
    void hostileFiles();

    void refusedWrites_data();
    void refusedWrites();
    void fullDiskKeepsOldFile();

    void faultyCalls_data();
    void faultyCalls();
    void notRegularFiles_data();
    void notRegularFiles();
    void crashBeforeRenameLeavesNothingForLong();
    void lockHeldByAnotherCopy();
    void lockOfAnotherUser_data();
    void lockOfAnotherUser();
    void saveNeverWritesWhatLoadRefuses_data();
    void saveNeverWritesWhatLoadRefuses();
    void lockFileNotAFile_data();
    void lockFileNotAFile();
    void lockFileOpenedUpOnlyWhenItIsOne_data();
    void lockFileOpenedUpOnlyWhenItIsOne();
    void readOnlyFolderLinkingWritableFile();
    void twoCopiesSavingAtOnce_data();
    void twoCopiesSavingAtOnce();
};

void TestLayoutStore::init()
{
    renewFolder();
}

void TestLayoutStore::updateKeepsEveryOtherByte()
{
    store(path, Stored);
    QCOMPARE(setLeft(path, 240), QString());
    QByteArray expected = Stored;
    expected.replace("Left=10", "Left=240");
    QCOMPARE(contents(path), expected);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"sys.ini"}); // no temporary left behind
}

void TestLayoutStore::firstWriteCreatesTheFile()
{
    const mode_t mask = umask(022);
    umask(mask);
    QCOMPARE(setLeft(path, 5), QString());
    QCOMPARE(contents(path), QByteArray("[PC1]\r\nLeft=5\r\n"));
    struct stat info {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0666u & ~mask); // as any new file, not a private temporary's 0600
}

void TestLayoutStore::keepsPermissions()
{
    store(path, Stored);
    QCOMPARE(chmod(path.toLocal8Bit().constData(), 0640), 0);
    QCOMPARE(setLeft(path, 7), QString());
    struct stat info {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
}

void TestLayoutStore::keepsOwner()
{
    if (!runningAsRoot())
        QSKIP("giving a file to another user needs root");
    store(path, Stored);
    QCOMPARE(chown(path.toLocal8Bit().constData(), Nobody, Nobody), 0);
    QCOMPARE(setLeft(path, 7), QString());
    struct stat info {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &info), 0);
    QCOMPARE(info.st_uid, Nobody);
    QCOMPARE(info.st_gid, gid_t(Nobody));
}

void TestLayoutStore::writesThroughSymbolicLink()
{
    const QString target = dir->filePath("kept-elsewhere.ini");
    store(target, Stored);
    QVERIFY(QFile::link(target, path));
    QCOMPARE(setLeft(path, 99), QString());
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(contents(target).contains("Left=99\r\n"));
}

void TestLayoutStore::readingCreatesNothing()
{
    QCOMPARE(ReadLayoutFile(path).readInteger("sys", "count", -1), -1); // no file reads as an empty one
    QVERIFY(!QFile::exists(path));
    QCOMPARE(othersIn(dir->path()), QStringList());
}

void TestLayoutStore::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault"); // a faultshim call, or none
    QTest::addColumn<QString>("read");  // what the read call gives
    QTest::addColumn<QString>("load");  // what Load says: a marker count or the error
    QTest::addColumn<QString>("save");  // the error of a save, after the path; "saved" when it saves
    const QString whole = "Read " + QString::number(Layout.size());
    const QString tooLarge = ": larger than 256 MiB";
    QTest::newRow("regular file") << "file" << "" << whole << "2" << "saved";
    QTest::newRow("link to a regular file") << "linked file" << "" << whole << "2" << "saved";
    QTest::newRow("nothing there") << "none" << "" << "Missing" << "0" << "saved";
    QTest::newRow("link that leads nowhere") << "dangling link" << "" << "Missing" << "0" << "";
    QTest::newRow("folder") << "folder" << "" << "NotAFile" << "not a regular file" << "";
    QTest::newRow("FIFO") << "fifo" << "" << "NotAFile" << "not a regular file" << "";
    QTest::newRow("2 GiB sparse file") << "sparse 2 GiB" << "" << "TooLarge" << tooLarge.mid(2) << tooLarge;
    QTest::newRow("one byte above the limit")
        << "sparse above the limit" << "" << "TooLarge" << tooLarge.mid(2) << tooLarge;
    QTest::newRow("link to /proc/self/pagemap (size 0, reads on)") << "pagemap" << "" << "ReadError" << "" << "*";
    QTest::newRow("the read ends early") << "file" << "eof" << "ReadError" << "" << "";
    QTest::newRow("the read fails") << "file" << "read" << "ReadError" << "" << "";
}

// A file that is there but cannot be read whole: the read call says why, in a
// process of its own (killed if it hangs), Load names the file in its error,
// and a save is refused and leaves the file as it was. A file above the limit
// is refused from its size, without being read; one that reads on past the
// size it gives is read no further than one byte past it.
void TestLayoutStore::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(QString, read);
    QFETCH(QString, load);
    QFETCH(QString, save);
    const QByteArray where = path.toLocal8Bit();
    const QString elsewhere = dir->filePath("elsewhere");
    if (kind == "file") {
        store(path, Layout);
    } else if (kind == "linked file") {
        store(elsewhere, Layout);
        QVERIFY(QFile::link(elsewhere, path));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(elsewhere, path));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(where.constData(), 0644), 0);
    } else if (kind.startsWith("sparse")) {
        // No disk is used: a file of that size with nothing stored.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kind == "sparse 2 GiB" ? qint64(2) << 30 : qint64(layout::MaxLayoutFileBytes) + 1));
    } else if (kind == "pagemap") {
        QVERIFY(QFile::link("/proc/self/pagemap", path));
    }
    const QString pattern = fault.isEmpty() ? QString() : "*/sys.ini";
    const bool regular = kind == "file" || kind == "linked file";
    const QByteArray before = regular ? contents(path) : QByteArray();
    const qint64 size = QFileInfo(path).size();

    QElapsedTimer timer;
    timer.start();
    ClientRun run = runClient({path, "read"}, fault, pattern);
    QVERIFY(run.finished);
    QCOMPARE(run.output, read);

    run = runClient({path, "load"}, fault, pattern);
    QVERIFY(run.finished);
    const bool loads = load.size() == 1;
    QCOMPARE(run.exitCode, loads ? 0 : 1);
    QCOMPARE(run.output, loads ? load : "Unable to read " + path + (load.isEmpty() ? "" : ": " + load));

    run = runClient({path, "set", "PC1", "Left", "240"}, fault, pattern);
    QVERIFY(run.finished);
    if (save == "saved") {
        QCOMPARE(run.exitCode, 0);
        return;
    }
    QCOMPARE(run.exitCode, 1);
    if (save == "*") // the reason names a file that depends on the process
        QVERIFY2(run.output.startsWith("Unable to write to " + path), qPrintable(run.output));
    else
        QCOMPARE(run.output, "Unable to write to " + path + save);
    if (kind.startsWith("sparse"))
        QVERIFY2(timer.elapsed() < 10000, "refused from its size, not read");
    QCOMPARE(QFileInfo(path).size(), size);
    if (regular)
        QCOMPARE(contents(path), before);
    QStringList left = othersIn(dir->path());
    left.removeAll("elsewhere");
    QCOMPARE(left, QStringList());
}

void TestLayoutStore::refusedWrites_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("unprivileged"); // run the write as nobody
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only file") << "read-only file" << false << false;
    QTest::newRow("read-only file, unprivileged") << "read-only file" << true << false;
    QTest::newRow("folder in the file's place") << "folder" << false << false;
    QTest::newRow("missing folder") << "missing folder" << false << false;
    QTest::newRow("read-only folder, unprivileged") << "file" << true << true;
    QTest::newRow("read-only file in a read-only folder, unprivileged") << "read-only file" << true << true;
    QTest::newRow("unreadable file, unprivileged") << "unreadable file" << true << false;
    QTest::newRow("unreadable file in a read-only folder, unprivileged") << "unreadable file" << true << true;
}

// Every cause a file cannot be written for gives the same plain text, also
// where the lock file is the first thing that fails (a folder that may not
// be written, or is gone), and at once: nothing waits on what will not change.
void TestLayoutStore::refusedWrites()
{
    QFETCH(QString, fault);
    QFETCH(bool, unprivileged);
    QFETCH(bool, readOnlyFolder);
    if (unprivileged && !runningAsRoot() && fault != "read-only file")
        QSKIP("switching to another user needs root");

    QString target = path;
    if (fault == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (fault == "missing folder") {
        target = dir->filePath("not-there/sys.ini");
    } else {
        store(path, Stored);
    }
    if (unprivileged && runningAsRoot()) {
        QCOMPARE(chown(dir->path().toLocal8Bit().constData(), Nobody, Nobody), 0);
        QCOMPARE(chown(path.toLocal8Bit().constData(), Nobody, Nobody), 0);
    }
    const mode_t fileMode = fault == "read-only file" ? 0444 : fault == "unreadable file" ? 0200 : 0644;
    if (QFileInfo(path).isFile())
        QCOMPARE(chmod(path.toLocal8Bit().constData(), fileMode), 0);
    QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), readOnlyFolder ? 0555 : 0755), 0);

    const QString expected = "Unable to write to " + target;
    // A file that is there but cannot be read is named by Load too.
    const auto loadError = [&]() -> QString {
        try {
            ReadLayoutFile(target);
            return {};
        } catch (const AppError &error) {
            return QString::fromUtf8(error.what());
        }
    };
    const QString expectedLoad = fault == "unreadable file" ? "Unable to read " + target
        : fault == "folder"                                 ? "Unable to read " + target + ": not a regular file"
                                                            : QString();
    const auto refused = [&] {
        QElapsedTimer timer;
        timer.start();
        const bool refusedAtOnce = setLeft(target, 240) == expected && timer.elapsed() < 2000;
        return refusedAtOnce && loadError() == expectedLoad;
    };
    if (unprivileged && runningAsRoot())
        QCOMPARE(runAsNobody(refused), 0);
    else
        QVERIFY2(refused(), qPrintable(setLeft(target, 240) + " / " + loadError()));

    QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), 0755), 0);
    if (QFileInfo(path).isFile()) {
        QCOMPARE(chmod(path.toLocal8Bit().constData(), 0644), 0);
        QCOMPARE(contents(path), Stored);
    }
    // Nothing was left behind: no temporary file, no new file.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), QFileInfo(path).isFile() ? 1 : 0);
}

void TestLayoutStore::fullDiskKeepsOldFile()
{
    if (!runningAsRoot())
        QSKIP("mounting a small file system needs root");
    TinyFileSystem tiny(dir->path());
    if (!tiny.mounted())
        QSKIP("this machine does not allow mounting a file system");

    store(path, Stored);
    // Fill what is left, then ask for an update that needs more room.
    QFile filler(dir->filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    QString error;
    try {
        UpdateLayoutFile(path, [](layout::IniDocument &file) {
            for (int n = 1; n <= 60; ++n)
                file.writeString("PC" + std::to_string(n), "Caption", "PC" + std::to_string(n));
        });
    } catch (const AppError &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(contents(path), Stored);
}

void TestLayoutStore::faultyCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("where"); // file, temporary or folder
    QTest::addColumn<bool>("oldFileStays");

    QTest::newRow("the file does not open") << "open" << "file" << true;
    QTest::newRow("the read stops after 64 bytes") << "read" << "file" << true;
    QTest::newRow("the read ends early: end of file after 64 bytes") << "eof" << "file" << true;
    QTest::newRow("the temporary does not open") << "open" << "temporary" << true;
    QTest::newRow("the write stores 64 bytes, then the disk is full") << "write" << "temporary" << true;
    QTest::newRow("the flush fails") << "fsync" << "temporary" << true;
    QTest::newRow("the mode cannot be set") << "fchmod" << "temporary" << true;
    QTest::newRow("the close fails") << "close" << "temporary" << true;
    QTest::newRow("the rename fails") << "rename" << "file" << true;
    // The new file is in place, but might not outlast a crash: not stored.
    QTest::newRow("the folder's flush fails") << "fsync" << "folder" << false;
}

// Any failed call ends the save with the error; before the rename, the old
// file stays byte for byte, and no temporary file or lock is left behind.
void TestLayoutStore::faultyCalls()
{
    QFETCH(QString, call);
    QFETCH(QString, where);
    QFETCH(bool, oldFileStays);

    store(path, Layout);
    const QString pattern = where == "file" ? "*/sys.ini" : where == "temporary" ? "*/sys.ini.cafelayout-*" : dir->path();
    const ClientRun run = runClient({path, "set", "PC1", "Left", "240"}, call, pattern);
    QVERIFY(run.finished);
    QCOMPARE(run.output, "Unable to write to " + path);
    QCOMPARE(run.exitCode, 1);
    if (oldFileStays)
        QCOMPARE(contents(path), Layout);
    QCOMPARE(othersIn(dir->path()), QStringList());

    // Without the fault the same save goes through.
    QCOMPARE(runClient({path, "set", "PC1", "Left", "240"}).exitCode, 0);
    QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
}

void TestLayoutStore::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("FIFO behind a symbolic link") << "linked fifo";
    QTest::newRow("device that never ends") << "zero device";
    QTest::newRow("symbolic link that leads nowhere") << "dangling link";
}

// Only a regular file is read or replaced: anything else is refused by Load
// and by a save at once, and stays as it was.
void TestLayoutStore::notRegularFiles()
{
    QFETCH(QString, kind);
    const QByteArray where = path.toLocal8Bit();
    const QByteArray elsewhere = dir->filePath("elsewhere").toLocal8Bit();
    if (kind == "fifo") {
        QCOMPARE(mkfifo(where.constData(), 0644), 0);
    } else if (kind == "linked fifo") {
        QCOMPARE(mkfifo(elsewhere.constData(), 0644), 0);
        QCOMPARE(symlink(elsewhere.constData(), where.constData()), 0);
    } else if (kind == "zero device") {
        // A device of our own, as /dev/zero: reading it never ends.
        if (mknod(where.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            QSKIP("this machine does not allow making a device node here");
    } else {
        QCOMPARE(symlink(elsewhere.constData(), where.constData()), 0);
    }

    // Load names it, except a link that leads nowhere, which is no file.
    const QString loadError = kind == "dangling link" ? QString() : "Unable to read " + path + ": not a regular file";
    QCOMPARE(runWithin(20, [&] {
                 QString error;
                 try {
                     if (!ReadLayoutFile(path).bytes().empty())
                         return false;
                 } catch (const AppError &e) {
                     error = QString::fromUtf8(e.what());
                 }
                 return error == loadError && setLeft(path, 240) == "Unable to write to " + path;
             }),
             0);
    struct stat info {};
    QCOMPARE(lstat(where.constData(), &info), 0);
    QVERIFY(!S_ISREG(info.st_mode));
    if (kind == "dangling link")
        QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(elsewhere)));
}

// A save killed between writing its temporary file and the rename leaves the
// old file, the temporary file and its lock; the next save takes the dead
// copy's lock over and removes the program's leftovers, and only those.
void TestLayoutStore::crashBeforeRenameLeavesNothingForLong()
{
    store(path, Layout);
    const ClientRun crashed = runClient({path, "set", "PC1", "Left", "240"}, "kill-before-rename", "*/sys.ini");
    QVERIFY(!crashed.finished);
    QCOMPARE(contents(path), Layout);
    const QStringList left = othersIn(dir->path());
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains("sys.ini.lock"));
    QVERIFY(QRegularExpression("^sys\\.ini\\.cafelayout-[A-Za-z0-9]{6}$").match(left.filter("cafelayout")[0]).hasMatch());

    // Names that are not the program's own temporary files stay.
    const QStringList others{"sys.ini.cafelayout-ab", "sys.ini.cafelayout-abcdef.bak", "sys.ini.XXXXXX",
                             "other.ini.cafelayout-abcdef"};
    for (const QString &name : others)
        store(dir->filePath(name), "kept");

    QCOMPARE(setLeft(path, 7), QString()); // not refused for the dead copy's lock
    QVERIFY(contents(path).contains("Left=7\r\n"));
    QStringList expected = others;
    expected.sort();
    QCOMPARE(othersIn(dir->path()), expected);
}

// A copy that holds the lock (its save has not ended) makes this save fail
// after a few seconds; once that copy is gone, its lock is taken over.
void TestLayoutStore::lockHeldByAnotherCopy()
{
    store(path, Layout);
    QProcess holder;
    holder.start(LAYOUTFILE_CLIENT, {path, "hold-lock"});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(setLeft(path, 240), "Unable to write to " + path);
    QVERIFY(timer.elapsed() >= 2000); // it waited for the other copy, and did not give up at once
    QCOMPARE(contents(path), Layout);

    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(setLeft(path, 240), QString());
    QVERIFY(contents(path).contains("Left=240\r\n"));
    QCOMPARE(othersIn(dir->path()), QStringList());
}

void TestLayoutStore::lockOfAnotherUser_data()
{
    QTest::addColumn<QString>("lockFile"); // how root's lock file comes to be there
    QTest::addColumn<QString>("error");    // the save's, after "Unable to write to <path>"; "-": none
    QTest::addColumn<bool>("waited");      // the save waited its time for the lock
    QTest::newRow("left behind by a killed copy") << "killed" << "-" << false;
    QTest::newRow("left behind by a copy killed under umask 077") << "killed, umask 077" << "-" << false;
    QTest::newRow("readable, made by another program") << "0644" << "-" << false;
    QTest::newRow("held by a copy") << "held" << "" << true;
    QTest::newRow("made unreadable by another program")
        << "0600" << ": the lock file %1 may not be opened by this user; it holds no data and may be deleted" << true;
}

// A lock file of another user (root's here), in a folder every user may
// write: left behind by a killed copy, whatever the umask it ran under, it
// serves this user's save at once; held by a running copy, it is waited for
// and then fails the save, as any held lock. One this user may open in no
// way is waited for too, and then named in the error, with what to do.
void TestLayoutStore::lockOfAnotherUser()
{
    QFETCH(QString, lockFile);
    QFETCH(QString, error);
    QFETCH(bool, waited);
    if (!runningAsRoot())
        QSKIP("the test runs as the user nobody only from root");
    store(path, Layout);
    const QString lock = path + ".lock";
    QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), 0777), 0);
    QCOMPARE(chmod(path.toLocal8Bit().constData(), 0666), 0);
    QProcess holder;
    if (lockFile.startsWith("killed") || lockFile == "held") {
        const mode_t mask = lockFile.endsWith("077") ? 077 : 022;
        holder.setChildProcessModifier([mask] { umask(mask); });
        holder.start(LAYOUTFILE_CLIENT, {path, "hold-lock"});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));
        if (lockFile != "held") {
            ::kill(pid_t(holder.processId()), SIGKILL);
            QVERIFY(holder.waitForFinished(30000));
        }
    } else {
        store(lock, "");
        QCOMPARE(chmod(lock.toLocal8Bit().constData(), lockFile == "0600" ? 0600 : 0644), 0);
    }
    QVERIFY(QFileInfo(lock).isFile());

    const QString expected = error == "-"  ? QString()
        : error.contains("%1")             ? "Unable to write to " + path + error.arg(lock)
                                           : "Unable to write to " + path + error;
    QElapsedTimer timer;
    timer.start();
    const int saved = runAsNobody([&] { return setLeft(path, 240) == expected; });
    const qint64 elapsed = timer.elapsed();
    if (lockFile == "held") {
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(30000));
    }
    QCOMPARE(saved, 0);
    if (waited) {
        QVERIFY(elapsed >= 2000); // waited for the copy that holds it, or for the file to be opened to others
        QCOMPARE(contents(path), Layout);
    } else {
        QVERIFY2(elapsed < 2000, "the lock left behind is not waited on");
        QVERIFY(contents(path).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
        QCOMPARE(othersIn(dir->path()), QStringList()); // the old lock file went with the save
    }
}

void TestLayoutStore::saveNeverWritesWhatLoadRefuses_data()
{
    QTest::addColumn<qint64>("below"); // how far below the bound the file is
    QTest::addColumn<int>("markers");  // OK with this many
    QTest::addColumn<bool>("saved");
    QTest::newRow("at the bound, a save that adds") << qint64(0) << 1 << false;
    QTest::newRow("100 bytes below, OK with 60") << qint64(100) << 60 << false;
    QTest::newRow("at the bound, a save of the same size") << qint64(0) << 0 << true;
}

// A save whose file would be larger than Load reads is refused before
// anything is written, saying why; the file stays as it was (not replaced).
// One that stays within the bound is written.
void TestLayoutStore::saveNeverWritesWhatLoadRefuses()
{
    QFETCH(qint64, below);
    QFETCH(int, markers);
    QFETCH(bool, saved);
    const QByteArray head = "[sys]\r\ncount=1\r\n; ";
    store(path, head);
    QVERIFY(QFile::resize(path, qint64(layout::MaxLayoutFileBytes) - below)); // the rest a comment of NULs
    struct stat before {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &before), 0);

    std::vector<layout::MarkerRecord> records;
    for (int n = 1; n <= markers; ++n)
        records.push_back({"PC" + std::to_string(n), "PC" + std::to_string(n), 10, 10, 50, 30});
    QString error;
    try {
        UpdateLayoutFile(path, [&](layout::IniDocument &file) { layout::saveLayout(records, file); });
    } catch (const AppError &e) {
        error = QString::fromUtf8(e.what());
    }
    struct stat after {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &after), 0);
    QVERIFY(std::uint64_t(after.st_size) <= layout::MaxLayoutFileBytes);
    if (saved) {
        QCOMPARE(error, QString());
        QCOMPARE(ReadLayoutFile(path).readInteger("sys", "count", -1), markers + 1);
    } else {
        QCOMPARE(error, "Unable to write to " + path + ": larger than 256 MiB");
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(contents(path).left(head.size()), head);
    }
    QCOMPARE(othersIn(dir->path()), QStringList());
}

void TestLayoutStore::lockFileNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device that never ends") << "zero device";
    QTest::newRow("terminal device") << "tty device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a regular file") << "link";
    QTest::newRow("link that leads nowhere") << "dangling link";
}

// Only a regular file serves as the lock: anything else of its name fails the
// save at once, with a message that names it, and is neither followed,
// waited on, written nor removed; sys.ini stays as it was.
void TestLayoutStore::lockFileNotAFile()
{
    QFETCH(QString, kind);
    store(path, Layout);
    const QString lock = path + ".lock";
    const QByteArray where = lock.toLocal8Bit();
    const QString elsewhere = dir->filePath("elsewhere");
    if (kind == "fifo") {
        QCOMPARE(mkfifo(where.constData(), 0644), 0);
    } else if (kind == "zero device" || kind == "tty device") {
        if (mknod(where.constData(), S_IFCHR | 0666, kind == "tty device" ? makedev(5, 0) : makedev(1, 5)) != 0)
            QSKIP("this machine does not allow making a device node here");
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(lock));
    } else {
        if (kind == "link")
            store(elsewhere, "kept");
        QVERIFY(QFile::link(elsewhere, lock));
    }
    struct stat before {};
    QCOMPARE(lstat(where.constData(), &before), 0);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runWithin(20, [&] {
                 return setLeft(path, 240) == "Unable to write to " + path + ": the lock file " + lock
                         + " is not a regular file";
             }),
             0);
    QVERIFY2(timer.elapsed() < 2000, "refused at once, not waited on as a busy lock");
    struct stat after {};
    QCOMPARE(lstat(where.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(contents(path), Layout);
    if (kind == "link")
        QCOMPARE(contents(elsewhere), QByteArray("kept"));
}

void TestLayoutStore::lockFileOpenedUpOnlyWhenItIsOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("openedUp"); // left with mode 0666 for the next user
    QTest::newRow("empty lock file of this user") << "empty" << true;
    QTest::newRow("hard link to a file of this user") << "hard link" << false;
    QTest::newRow("file with data of this user") << "data" << false;
}

// A lock file this user made under a strict umask is opened up to every user,
// so another user's copy can take it over; only that: a file whose mode the
// save changes must be nothing but an empty lock file, not a hard link put in
// its place to a file elsewhere (root's own files, when root saves), nor a
// file that holds something.
void TestLayoutStore::lockFileOpenedUpOnlyWhenItIsOne()
{
    QFETCH(QString, kind);
    QFETCH(bool, openedUp);
    store(path, Layout);
    const QString lock = path + ".lock";
    const QString elsewhere = dir->filePath("elsewhere");
    store(kind == "hard link" ? elsewhere : lock, kind == "empty" ? "" : "private");
    if (kind == "hard link")
        QCOMPARE(link(elsewhere.toLocal8Bit().constData(), lock.toLocal8Bit().constData()), 0);
    QCOMPARE(chmod(lock.toLocal8Bit().constData(), 0600), 0);
    // Held by a copy that stays, so that the save leaves the lock file there.
    QProcess holder;
    holder.start(LAYOUTFILE_CLIENT, {path, "hold-lock"});
    QVERIFY(holder.waitForReadyRead(30000));
    struct stat seen {};
    QCOMPARE(stat(lock.toLocal8Bit().constData(), &seen), 0);
    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(seen.st_mode & 07777, openedUp ? 0666u : 0600u);
    if (kind == "hard link")
        QCOMPARE(contents(elsewhere), QByteArray("private"));
}

// The lock lies beside the file that is replaced, not beside the link: a
// program folder that may not be written saves through its link into a
// folder that may.
void TestLayoutStore::readOnlyFolderLinkingWritableFile()
{
    if (!runningAsRoot())
        QSKIP("the test runs as the user nobody only from root");
    const QString program = dir->filePath("program");
    const QString shared = dir->filePath("shared");
    QVERIFY(QDir().mkdir(program));
    QVERIFY(QDir().mkdir(shared));
    const QString target = shared + "/sys.ini";
    const QString link = program + "/sys.ini";
    store(target, Layout);
    QVERIFY(QFile::link(target, link));
    QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), 0755), 0);
    QCOMPARE(chmod(program.toLocal8Bit().constData(), 0555), 0);
    QCOMPARE(chown(shared.toLocal8Bit().constData(), Nobody, Nobody), 0);
    QCOMPARE(chown(target.toLocal8Bit().constData(), Nobody, Nobody), 0);

    QCOMPARE(runAsNobody([&] { return setLeft(link, 240).isEmpty(); }), 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(contents(target).contains("[PC1]\r\nCaption=PC1\r\nLeft=240\r\n"));
    QCOMPARE(othersIn(program), QStringList());
    QCOMPARE(othersIn(shared), QStringList());
}

void TestLayoutStore::twoCopiesSavingAtOnce_data()
{
    QTest::addColumn<bool>("twoFolders");
    QTest::addColumn<bool>("twoAccounts"); // the second copy runs as nobody
    QTest::addColumn<int>("mask");         // both copies' umask
    QTest::newRow("two copies in one folder") << false << false << 022;
    QTest::newRow("two folders whose sys.ini link to one file") << true << false << 022;
    // The account that may not write the other's lock file opens it for
    // reading, and finds it gone when its holder has just let go of it; under
    // umask 077 it finds it, for a moment, made but not yet opened to others.
    QTest::newRow("two accounts in one folder") << false << true << 022;
    QTest::newRow("two accounts in one folder, umask 077") << false << true << 077;
}

// Two copies save in a loop into one file, each into sections of its own.
// The file, sampled all the while, never loses a section that a copy wrote
// (its sections are always 1 .. k, with k never going back), and at the end
// every save that a copy reported as done is in the file. A save that fails
// does so only after waiting its time for the lock, never at once: a lock
// that the other copy holds or is letting go of is a busy one.
void TestLayoutStore::twoCopiesSavingAtOnce()
{
    QFETCH(bool, twoFolders);
    QFETCH(bool, twoAccounts);
    QFETCH(int, mask);
    if (twoAccounts && !runningAsRoot())
        QSKIP("the test runs a copy as the user nobody only from root");
    // More rounds for a longer run by hand: CAFELAYOUT_SAVE_ROUNDS=3000.
    const int Rounds = qEnvironmentVariableIntValue("CAFELAYOUT_SAVE_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("CAFELAYOUT_SAVE_ROUNDS")
        : 200;
    const QStringList tags{"A", "B"};
    QStringList paths{path, path};
    if (twoFolders) {
        store(path, {}); // a link that leads nowhere is refused
        for (const QString &tag : tags) {
            const QString folder = dir->filePath(tag);
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(QFile::link(path, folder + "/sys.ini"));
            paths[tags.indexOf(tag)] = folder + "/sys.ini";
        }
    }
    if (twoAccounts) {
        // A folder and a file that both accounts may write.
        store(path, {});
        QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), 0777), 0);
        QCOMPARE(chmod(path.toLocal8Bit().constData(), 0666), 0);
    }
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString &tag : tags) {
        copies.push_back(std::make_unique<QProcess>());
        const bool asNobody = twoAccounts && tag == "B";
        copies.back()->setChildProcessModifier([asNobody, mask] {
            umask(mode_t(mask));
            if (asNobody && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
                _exit(2);
        });
        copies.back()->start(LAYOUTFILE_CLIENT, {paths[tags.indexOf(tag)], "saves", tag, QString::number(Rounds)});
        QVERIFY(copies.back()->waitForStarted());
    }

    std::vector<std::string> sections;
    std::vector<layout::IniDocument::Key> keys;
    for (const QString &tag : tags) {
        for (int n = 1; n <= Rounds; ++n)
            sections.push_back(tag.toStdString() + std::to_string(n));
    }
    for (const std::string &section : sections)
        keys.push_back({section, "Round"});
    // How many of a tag's sections the file holds, or -1 when they are not
    // 1 .. k with the right values.
    const auto present = [&](const layout::IniDocument &file, int tag) {
        const std::vector<std::optional<std::string>> values =
            file.read(std::span(keys).subspan(std::size_t(tag) * Rounds, Rounds));
        int k = 0;
        while (k < Rounds && values[std::size_t(k)] == std::to_string(k + 1))
            ++k;
        for (int n = k; n < Rounds; ++n) {
            if (values[std::size_t(n)])
                return -1;
        }
        return k;
    };

    std::vector<int> highest(tags.size(), 0);
    int samples = 0, lost = 0;
    const auto running = [&] {
        return std::any_of(copies.begin(), copies.end(),
                           [](const auto &copy) { return copy->state() != QProcess::NotRunning; });
    };
    while (running()) {
        const layout::IniDocument file = ReadLayoutFile(path);
        ++samples;
        for (std::size_t t = 0; t < std::size_t(tags.size()); ++t) {
            const int k = present(file, int(t));
            if (k < highest[t])
                ++lost;
            highest[t] = std::max(highest[t], k);
        }
        for (const auto &copy : copies)
            copy->waitForFinished(1);
    }

    const layout::IniDocument file = ReadLayoutFile(path);
    int saved = 0, failed = 0;
    for (std::size_t t = 0; t < std::size_t(tags.size()); ++t) {
        QCOMPARE(copies[t]->exitStatus(), QProcess::NormalExit);
        const QList<QByteArray> lines = copies[t]->readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), Rounds);
        for (const QByteArray &line : lines) {
            if (line.startsWith("saved ")) {
                ++saved;
                const std::string section = tags[int(t)].toStdString() + line.mid(6).toStdString();
                QCOMPARE(file.readString(section, "Round", ""), line.mid(6).toStdString());
            } else {
                ++failed;
                QVERIFY2(line.endsWith(": Unable to write to " + paths[int(t)].toUtf8()), line.constData());
                static const QRegularExpression afterTheWait("^failed \\d+ after (\\d+) ms: ");
                const QRegularExpressionMatch match = afterTheWait.match(QString::fromUtf8(line));
                QVERIFY2(match.hasMatch() && match.captured(1).toInt() >= 2000, line.constData());
            }
        }
    }
    qInfo("two copies: %d saves reported done, %d failed, %d samples of the file, %d times a section went missing",
          saved, failed, samples, lost);
    QCOMPARE(lost, 0);
    QVERIFY(saved >= Rounds); // taking turns, not one copy locked out
    QStringList left = othersIn(dir->path());
    if (twoFolders) {
        left.removeAll("A");
        left.removeAll("B");
        for (const QString &tag : tags)
            QCOMPARE(othersIn(dir->filePath(tag)), QStringList());
    }
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestLayoutStore)
#include "tst_layoutstore.moc"
