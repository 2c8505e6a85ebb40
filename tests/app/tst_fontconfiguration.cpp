// The font configuration the program reads itself: the window's font drawn
// exactly as fontconfig's own start would have it drawn, and, on a small
// configuration of files made here, which files of conf.d it reads.
#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFontConfiguration : public QObject {
    Q_OBJECT
private slots:
    void drawnAsTheSystemDrawsIt_data();
    void drawnAsTheSystemDrawsIt();
    void familyChoicesLeftOut_data();
    void familyChoicesLeftOut();
};

namespace {

// What Qt reads of a match to set up a font engine, and the file it draws from.
QString rendering(FcConfig *config, const char *request)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return "no match";
    FcObjectSet *wanted = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_ANTIALIAS, FC_HINTING, FC_HINT_STYLE,
                                           FC_AUTOHINT, FC_RGBA, FC_LCD_FILTER, FC_EMBEDDED_BITMAP, FC_EMBOLDEN,
                                           FC_MATRIX, nullptr);
    FcPattern *kept = FcPatternFilter(match, wanted);
    FcChar8 *text = FcNameUnparse(kept);
    const QString described = QString::fromUtf8(reinterpret_cast<const char *>(text));
    FcStrFree(text);
    FcPatternDestroy(kept);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(match);
    return described;
}

// The configuration PrepareFontConfiguration() makes current (when it makes
// none, fontconfig's own start's: reading every file, which the table below
// would show), with a reference of the caller's.
FcConfig *preparedConfiguration()
{
    FcConfigSetCurrent(nullptr);
    PrepareFontConfiguration();
    return FcConfigReference(nullptr); // the current one, or what fontconfig's own start made
}

void write(const QString &path, const QByteArray &rules)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<fontconfig>\n" + rules + "\n</fontconfig>\n");
}

} // namespace

void TestFontConfiguration::drawnAsTheSystemDrawsIt_data()
{
    QTest::addColumn<QByteArray>("request");
    // The window's three sizes, and a bold one, which fontconfig makes by emboldening.
    QTest::newRow("11 px") << QByteArray("WenQuanYi Micro Hei:pixelsize=11");
    QTest::newRow("13 px") << QByteArray("WenQuanYi Micro Hei:pixelsize=13");
    QTest::newRow("16 px") << QByteArray("WenQuanYi Micro Hei:pixelsize=16");
    QTest::newRow("bold 13 px") << QByteArray("WenQuanYi Micro Hei:pixelsize=13:weight=200");
}

void TestFontConfiguration::drawnAsTheSystemDrawsIt()
{
    QFETCH(QByteArray, request);
    qunsetenv("FONTCONFIG_FILE");
    FcConfig *system = FcInitLoadConfigAndFonts();
    QVERIFY(system);
    FcConfig *ours = preparedConfiguration();
    QVERIFY(ours != system);
    const QString expected = rendering(system, request);
    QVERIFY2(expected.startsWith("WenQuanYi Micro Hei"), qPrintable(expected));
    QCOMPARE(rendering(ours, request), expected);
    FcConfigDestroy(ours);
    FcConfigDestroy(system);
}

void TestFontConfiguration::familyChoicesLeftOut_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("read");    // a part of the match when the file is read
    QTest::addColumn<bool>("expectRead");

    const QByteArray hintNone = "<match target=\"pattern\"><edit name=\"hintstyle\" mode=\"assign\">"
                                "<const>hintnone</const></edit></match>";
    QTest::newRow("a rendering default is read") << hintNone << QByteArray("Anything") << "hintstyle=0" << true;
    QTest::newRow("a rule on the drawn font is read")
        << QByteArray("<match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>"
                      "</match>")
        << QByteArray("Anything") << "antialias=False" << true;
    QTest::newRow("a family rule that also sets rendering is read")
        << QByteArray("<match><test name=\"family\"><string>Anything</string></test>"
                      "<edit name=\"family\" mode=\"prepend\"><string>Else</string></edit>"
                      "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>")
        << QByteArray("Anything") << "rgba=2" << true;
    QTest::newRow("an alias is left out")
        << QByteArray("<alias><family>Anything</family><prefer><family>Preferred Family</family></prefer></alias>"
                      "<match target=\"pattern\"><test name=\"family\"><string>Preferred Family</string></test>"
                      "<edit name=\"family\" mode=\"append\"><string>Marked</string></edit></match>")
        << QByteArray("Anything") << "Marked" << false;
}

void TestFontConfiguration::familyChoicesLeftOut()
{
    QFETCH(QByteArray, rules);
    QFETCH(QByteArray, request);
    QFETCH(QString, read);
    QFETCH(bool, expectRead);

    // fonts.conf with the design font's folder, a cache folder, and conf.d
    // holding the one file under test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("conf.d") && QDir(dir.path()).mkpath("cache"));
    const QString fontFolder = QFileInfo(CAFELAYOUT_FONT_FILE).absolutePath();
    write(dir.filePath("fonts.conf"), ("<dir>" + fontFolder + "</dir><cachedir>" + dir.filePath("cache") +
                                       "</cachedir><include ignore_missing=\"yes\">conf.d</include>")
                                          .toUtf8());
    write(dir.filePath("conf.d/40-under-test.conf"), rules);
    qputenv("FONTCONFIG_FILE", dir.filePath("fonts.conf").toUtf8());

    FcConfig *ours = preparedConfiguration();
    // Nothing in the pattern, as asked, carries the mark of the file.
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(request.constData()));
    FcConfigSubstitute(ours, pattern, FcMatchPattern);
    FcChar8 *asked = FcNameUnparse(pattern);
    const QString substituted = QString::fromUtf8(reinterpret_cast<const char *>(asked));
    FcStrFree(asked);
    FcPatternDestroy(pattern);
    const QString matched = rendering(ours, request);
    FcConfigDestroy(ours);
    qunsetenv("FONTCONFIG_FILE");

    const bool found = substituted.contains(read) || matched.contains(read);
    QVERIFY2(found == expectRead, qPrintable(substituted + " / " + matched));
}

QTEST_APPLESS_MAIN(TestFontConfiguration)
#include "tst_fontconfiguration.moc"
