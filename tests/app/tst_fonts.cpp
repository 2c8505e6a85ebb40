// Where the window's font family comes from: the system when it has it, else
// the font file that a release folder ships beside the executable.
#include "Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase();
    // Each runs in a process of its own (see CMakeLists.txt): a family once
    // loaded stays for the life of the process.
    void systemFamilyNeedsNoFile();
    void hiddenFamilyLoadedFromBesideTheProgram();
};

namespace {

const QString Family = QStringLiteral("WenQuanYi Micro Hei");

QString fontsBesideProgram()
{
    return QCoreApplication::applicationDirPath() + "/fonts";
}

} // namespace

void TestFonts::cleanupTestCase()
{
    QDir(fontsBesideProgram()).removeRecursively();
}

void TestFonts::systemFamilyNeedsNoFile()
{
    QDir(fontsBesideProgram()).removeRecursively();
    QVERIFY2(QFontDatabase::families().contains(Family), "the system lacks the family (fonts-wqy-microhei)");
    QCOMPARE(loadDesignFontFamily(), FontSource::System);
    QCOMPARE(QFontInfo(designFont(11)).family(), Family);
}

void TestFonts::hiddenFamilyLoadedFromBesideTheProgram()
{
    // Run with a fontconfig set-up that has no font folders.
    QVERIFY2(!QFontDatabase::families().contains(Family), "the family is not hidden: FONTCONFIG_FILE is not set");
    QVERIFY(QDir().mkpath(fontsBesideProgram()));
    const QString copy = fontsBesideProgram() + "/wqy-microhei.ttc";
    QFile::remove(copy);
    QVERIFY(QFile::copy(CAFELAYOUT_FONT_FILE, copy));

    QCOMPARE(loadDesignFontFamily(), FontSource::BesideProgram);
    QCOMPARE(QFontInfo(designFont(11)).family(), Family);
    QCOMPARE(QFontInfo(designFont(16)).family(), Family);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
