// The end of the program never waits on the floor plan's reading, and never
// crashes over it. end_client, the program's own start and end, is ended by
// Exit answered with Yes or by the window's close box, again and again,
// while its floor plan is being decoded (a 6000 x 6000 grey progressive JPEG
// of 100 scans, the most the program takes) and, on Linux, while the read of
// the file waits for ever (faultshim's hang, as on a network folder that has
// gone away). Each time the process is gone soon after, with exit code 0 and
// nothing said of an exception. Built for Linux and for Windows (under Wine).
#include "FloorPlanFile.h"
#include "PictureFileKit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Only a hang goes past this: the end is meant to come well within a second.
constexpr int EndBoundMs = 10000;

QString helper(const QString &name)
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + '/' + name + ".exe";
#else
    return QCoreApplication::applicationDirPath() + '/' + name;
#endif
}

// Smooth shades with a few lines, so that the scans stay small and the file
// well within what is read, while the decoder still walks every block of the
// picture for every scan.
QImage largeGreyPlan()
{
    QImage image(6000, 6000, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = uchar((x / 24 + y / 24) % 2 ? 200 + (x + y) % 40 : 40 + (x ^ y) % 32);
    }
    return image;
}

struct EndSeen {
    bool ended = false; // gone within the bound after "ending"
    qint64 ms = -1;     // from "ending" to the end of the process
    int exitCode = -1;
    QByteArray errors;
};

} // namespace

class TestEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endDuringTheRead_data();
    void endDuringTheRead();

private:
    EndSeen endAfter(int delayMs, const QString &how, const QString &fault);

    QTemporaryDir folder;
    qint64 decodeMs = 0;
};

void TestEnd::initTestCase()
{
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QFileInfo(helper("end_client")).fileName());
    QVERIFY(QFile::copy(helper("end_client"), program));
    const QByteArray jpeg = withScans(progressiveJpeg(largeGreyPlan()), 100);
    QFile file(folder.filePath("floorplan.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(jpeg), jpeg.size());
    file.close();

    // The plan is one the program decodes, and its decode takes a while: the
    // ends below are spread over that time.
    QElapsedTimer timer;
    timer.start();
    const FloorPlanFile plan = ReadFloorPlanFile(folder.path());
    decodeMs = timer.elapsed();
    QCOMPARE(plan.error, QString());
    QCOMPARE(plan.picture.size(), QSize(406, 406)); // fitted to the picture area
    qInfo("a %lld-byte JPEG of 100 scans, decoded in %lld ms", qint64(jpeg.size()), decodeMs);
}

void TestEnd::endDuringTheRead_data()
{
    QTest::addColumn<QString>("how");   // yes: Exit answered with Yes; close: the window's close box
    QTest::addColumn<QString>("fault"); // faultshim's, on the floor plan; empty: none
    QTest::newRow("decoding, Exit and Yes") << "yes" << "";
    QTest::newRow("decoding, window closed") << "close" << "";
#ifndef Q_OS_WIN
    QTest::newRow("read waits for ever, Exit and Yes") << "yes" << "hang";
    QTest::newRow("read waits for ever, window closed") << "close" << "hang";
#endif
}

void TestEnd::endDuringTheRead()
{
    QFETCH(QString, how);
    QFETCH(QString, fault);
    // More ends for a longer run by hand: CAFELAYOUT_END_RUNS=100.
    const int runs = qEnvironmentVariableIntValue("CAFELAYOUT_END_RUNS") > 0
        ? qEnvironmentVariableIntValue("CAFELAYOUT_END_RUNS")
        : 10;
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        // From the very start to the last part of the decode; a read that
        // waits for ever is waiting whenever the end comes.
        const int delay = fault.isEmpty() ? int(decodeMs * run / runs) : 100 + 400 * run / runs;
        const EndSeen seen = endAfter(delay, how, fault);
        const QByteArray what =
            QString("end %1, asked for after %2 ms: %3").arg(run).arg(delay).arg(QString::fromLocal8Bit(seen.errors)).toLocal8Bit();
        QVERIFY2(seen.ended, what.constData());
        QVERIFY2(seen.exitCode == 0, what.constData());
        QVERIFY2(!seen.errors.contains("terminate called") && !seen.errors.contains("bad_alloc"), what.constData());
        times.push_back(seen.ms);
    }
    std::sort(times.begin(), times.end());
    qInfo("%d ends: from the request to the end of the process, median %lld ms, longest %lld ms", runs,
          times[times.size() / 2], times.back());
}

EndSeen TestEnd::endAfter(int delayMs, const QString &how, const QString &fault)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
#ifdef FAULT_SHIM
    if (!fault.isEmpty()) {
        environment.insert("LD_PRELOAD", FAULT_SHIM);
        environment.insert("CAFELAYOUT_FAULT", fault);
        environment.insert("CAFELAYOUT_FAULT_PATH", "*/floorplan.jpg");
        // Under AddressSanitizer the shim is loaded before the sanitizer's
        // runtime, which it allows only when told.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    }
#else
    Q_UNUSED(fault);
#endif
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(folder.filePath(QFileInfo(helper("end_client")).fileName()),
                 {QString::number(delayMs), how});
    EndSeen seen;
    if (!client.waitForStarted(60000))
        return seen;
    // Start-up itself may take a while on a loaded machine.
    const QDeadlineTimer startUp(120000);
    while (!client.canReadLine() && client.state() == QProcess::Running && !startUp.hasExpired())
        client.waitForReadyRead(1000);
    QElapsedTimer sinceEnding;
    if (client.readLine().trimmed() == "ending") {
        sinceEnding.start();
        seen.ended = client.waitForFinished(EndBoundMs) || client.state() == QProcess::NotRunning;
        seen.ms = sinceEnding.elapsed();
    }
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
    }
    seen.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    seen.errors = client.readAllStandardError();
    return seen;
}

QTEST_GUILESS_MAIN(TestEnd)
#include "tst_end.moc"
