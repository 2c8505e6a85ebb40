// The program as a process, started without a display: one plain line on
// standard error and exit status 1, never the toolkit's abort.
#include <QProcess>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void withoutDisplay_data();
    void withoutDisplay();
    void offscreenPlatformStillRuns();
};

namespace {

// The program's environment: the caller's, less every way to name a display.
QProcessEnvironment withoutDisplays(const QStringList &settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"})
        env.remove(name);
    for (const QString &setting : settings)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    return env;
}

} // namespace

void TestStartup::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("says");
    const QString none = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    QTest::newRow("nothing set") << QStringList() << none;
    QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << none;
    QTest::newRow("X11 platform asked for") << QStringList{"QT_QPA_PLATFORM=xcb"} << none;
    QTest::newRow("a DISPLAY that names no server")
        << QStringList{"DISPLAY=no-such-display"} << "cannot open DISPLAY=\"no-such-display\", and WAYLAND_DISPLAY is not set";
}

void TestStartup::withoutDisplay()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, says);
    QProcess program;
    program.setProcessEnvironment(withoutDisplays(settings));
    program.start(CAFELAYOUT_PROGRAM, {});
    QVERIFY(program.waitForFinished(60'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
    QCOMPARE(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.startsWith("cafelayout: needs a graphical display: ") && err.contains(says), qPrintable(err));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void TestStartup::offscreenPlatformStillRuns()
{
    // A platform named outside is one to show the window on: the program
    // starts and keeps running until it is closed.
    QProcess program;
    program.setProcessEnvironment(withoutDisplays({"QT_QPA_PLATFORM=offscreen"}));
    program.start(CAFELAYOUT_PROGRAM, {});
    QVERIFY(program.waitForStarted());
    QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
    program.kill();
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
