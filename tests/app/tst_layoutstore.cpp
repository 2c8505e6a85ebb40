// Writing the layout file safely: every update replaces the file in one step,
// and a write that cannot be stored leaves the old file byte for byte.
#include "AppError.h"
#include "LayoutStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray Stored = "[sys]\r\ncount=3\r\n; kept by hand\r\n[PC1]\r\nCaption=PC1\r\nLeft=10\r\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets Left of PC1 and returns the error text, or an empty string.
QString setLeft(const QString &path, int left)
{
    try {
        UpdateLayoutFile(path, [&](layout::IniDocument &file) { file.writeInteger("PC1", "Left", left); });
        return {};
    } catch (const AppError &error) {
        return QString::fromUtf8(error.what());
    }
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

constexpr uid_t Nobody = 65534;

// Runs `check` in a child process as the user nobody; its exit code: 0 when
// the check held, 1 when it did not, 2 when the switch of user failed.
int runAsNobody(const std::function<bool()> &check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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

class TestLayoutStore : public QObject {
    Q_OBJECT
private slots:
    void init();

    void updateKeepsEveryOtherByte();
    void firstWriteCreatesTheFile();
    void keepsPermissions();
    void keepsOwner();
    void writesThroughSymbolicLink();
    void readingNeverFailsNorCreates();

    void refusedWrites_data();
    void refusedWrites();
    void fullDiskKeepsOldFile();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void TestLayoutStore::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("sys.ini");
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

void TestLayoutStore::readingNeverFailsNorCreates()
{
    QCOMPARE(ReadLayoutFile(path).readInteger("sys", "count", -1), -1);
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir().mkdir(path)); // a folder in the file's place reads as no file
    QCOMPARE(ReadLayoutFile(path).readInteger("sys", "count", -1), -1);
}

void TestLayoutStore::refusedWrites_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("unprivileged"); // run the write as nobody
    QTest::newRow("read-only file") << "read-only file" << false;
    QTest::newRow("read-only file, unprivileged") << "read-only file" << true;
    QTest::newRow("folder in the file's place") << "folder" << false;
    QTest::newRow("missing folder") << "missing folder" << false;
    QTest::newRow("read-only folder, unprivileged") << "read-only folder" << true;
    QTest::newRow("unreadable file, unprivileged") << "unreadable file" << true;
}

void TestLayoutStore::refusedWrites()
{
    QFETCH(QString, fault);
    QFETCH(bool, unprivileged);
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
    const mode_t folderMode = fault == "read-only folder" ? 0555 : 0755;
    if (QFileInfo(path).isFile())
        QCOMPARE(chmod(path.toLocal8Bit().constData(), fileMode), 0);
    QCOMPARE(chmod(dir->path().toLocal8Bit().constData(), folderMode), 0);

    const QString expected = "Unable to write to " + target;
    if (unprivileged && runningAsRoot())
        QCOMPARE(runAsNobody([&] { return setLeft(target, 240) == expected; }), 0);
    else
        QCOMPARE(setLeft(target, 240), expected);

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

QTEST_GUILESS_MAIN(TestLayoutStore)
#include "tst_layoutstore.moc"
