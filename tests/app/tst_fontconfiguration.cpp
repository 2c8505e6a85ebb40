// The font configuration the program reads itself: the window's font drawn
// exactly as fontconfig's own start would have it drawn, and, on a small
// configuration of files made here, which files of conf.d it reads.
#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QRegularExpression>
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
    void fontsAtStart_data();
    void fontsAtStart();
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

// The program's copy of the window's family for its texts, as an
// application font of the configuration.
void addWindowTextsFont(FcConfig *config)
{
    QVERIFY(FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(CAFELAYOUT_WINDOW_TEXTS_FONT)));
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
    // At start, the program's copy of the family, added as Qt adds it, drawn
    // with the same settings from another file; once every font is in, the
    // system's own.
    QVERIFY(SystemFontsHeldBack());
    addWindowTextsFont(ours);
    const QRegularExpression file(":file=[^:]*");
    QCOMPARE(rendering(ours, request).remove(file), QString(expected).remove(file));
    FcConfigDestroy(ours);
    QVERIFY(UseAllSystemFonts());
    FcConfig *all = FcConfigReference(nullptr);
    QCOMPARE(rendering(all, request), expected);
    FcConfigDestroy(all);
    FcConfigDestroy(system);
}

void TestFontConfiguration::familyChoicesLeftOut_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("read");      // a part of the match when the file is read
    QTest::addColumn<bool>("readAtStart");  // while the window's family stands alone
    QTest::addColumn<bool>("readWithAll");  // once every font is in

    const QByteArray hintNone = "<match target=\"pattern\"><edit name=\"hintstyle\" mode=\"assign\">"
                                "<const>hintnone</const></edit></match>";
    QTest::newRow("a rendering default") << hintNone << QByteArray("Anything") << "hintstyle=0" << true << true;
    QTest::newRow("a rule on the drawn font")
        << QByteArray("<match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>"
                      "</match>")
        << QByteArray("Anything") << "antialias=False" << true << true;
    const QByteArray bgrFor = "<match target=\"font\"><test name=\"family\"><string>%1</string></test>"
                              "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>";
    QTest::newRow("a rule on the window's family")
        << QByteArray(bgrFor).replace("%1", "WenQuanYi Micro Hei") << QByteArray("WenQuanYi Micro Hei") << "rgba=2" << true
        << true;
    QTest::newRow("a rule on the window's family, letter case aside")
        << QByteArray(bgrFor).replace("%1", "WENQUANYI MICRO HEI") << QByteArray("WenQuanYi Micro Hei")
        << "rgba=2" << true << true;
    QTest::newRow("a rule on the window's family by its Chinese name")
        << QByteArray(bgrFor).replace("%1", "文泉驛微米黑") << QByteArray("WenQuanYi Micro Hei")
        << "rgba=2" << true << true;
    QTest::newRow("a rule on another family, for the fallbacks alone")
        << QByteArray("<match><test name=\"family\"><string>Anything</string></test>"
                      "<edit name=\"family\" mode=\"prepend\"><string>Else</string></edit>"
                      "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>")
        << QByteArray("Anything") << "rgba=2" << false << true;
    QTest::newRow("a rule on another maker's fonts, for the fallbacks alone")
        << QByteArray("<match><test name=\"foundry\"><string>Somebody</string></test>"
                      "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>")
        << QByteArray("Anything:foundry=Somebody") << "rgba=2" << false << true;
    QTest::newRow("a rule on a family named by an expression is read")
        << QByteArray("<match target=\"font\"><test name=\"family\"><name>family</name></test>"
                      "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>")
        << QByteArray("WenQuanYi Micro Hei") << "rgba=2" << true << true;
    QTest::newRow("an alias is left out")
        << QByteArray("<alias><family>Anything</family><prefer><family>Preferred Family</family></prefer></alias>"
                      "<match target=\"pattern\"><test name=\"family\"><string>Preferred Family</string></test>"
                      "<edit name=\"family\" mode=\"append\"><string>Marked</string></edit></match>")
        << QByteArray("Anything") << "Marked" << false << false;
}

namespace {

// Whether the current configuration shows `read`, asked for `request`:
// in the pattern as substituted, or in the match.
bool shows(const QByteArray &request, const QString &read, QString &seen)
{
    FcConfig *current = FcConfigReference(nullptr);
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(request.constData()));
    FcConfigSubstitute(current, pattern, FcMatchPattern);
    FcChar8 *asked = FcNameUnparse(pattern);
    const QString substituted = QString::fromUtf8(reinterpret_cast<const char *>(asked));
    FcStrFree(asked);
    FcPatternDestroy(pattern);
    const QString matched = rendering(current, request.constData());
    FcConfigDestroy(current);
    seen = substituted + " / " + matched;
    return substituted.contains(read) || matched.contains(read);
}

// fonts.conf with a font folder, a cache folder, and conf.d holding one file.
void writeConfiguration(const QTemporaryDir &dir, const QString &fontFolder, const QByteArray &rules)
{
    QVERIFY(QDir(dir.path()).mkpath("conf.d") && QDir(dir.path()).mkpath("cache"));
    write(dir.filePath("fonts.conf"), ("<dir>" + fontFolder + "</dir><cachedir>" + dir.filePath("cache") +
                                       "</cachedir><include ignore_missing=\"yes\">conf.d</include>")
                                          .toUtf8());
    write(dir.filePath("conf.d/40-under-test.conf"), rules);
}

} // namespace

void TestFontConfiguration::familyChoicesLeftOut()
{
    QFETCH(QByteArray, rules);
    QFETCH(QByteArray, request);
    QFETCH(QString, read);
    QFETCH(bool, readAtStart);
    QFETCH(bool, readWithAll);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeConfiguration(dir, QFileInfo(CAFELAYOUT_FONT_FILE).absolutePath(), rules);
    qputenv("FONTCONFIG_FILE", dir.filePath("fonts.conf").toUtf8());

    FcConfig *ours = preparedConfiguration();
    QVERIFY(SystemFontsHeldBack());
    addWindowTextsFont(ours);
    FcConfigDestroy(ours);
    QString seen;
    QVERIFY2(shows(request, read, seen) == readAtStart, qPrintable(seen));
    QVERIFY(UseAllSystemFonts());
    QVERIFY(!SystemFontsHeldBack());
    QVERIFY2(shows(request, read, seen) == readWithAll, qPrintable(seen));
    QVERIFY(!UseAllSystemFonts()); // once is all
    qunsetenv("FONTCONFIG_FILE");
}

// The program starts with none of the system's fonts, installed families
// included; where the configuration is unusual, it leaves fontconfig to start
// the usual way, with every font.
void TestFontConfiguration::fontsAtStart_data()
{
    QTest::addColumn<QString>("fontFolder");
    QTest::addColumn<bool>("includesConfD");
    QTest::addColumn<bool>("heldBack");
    QTest::addColumn<QStringList>("families");

    const QString family = QFileInfo(CAFELAYOUT_FONT_FILE).absolutePath();
    const QString other = QFileInfo(CAFELAYOUT_OTHER_FONT_FILE).absolutePath();
    QTest::newRow("the family installed") << family << true << true << QStringList();
    QTest::newRow("another family installed") << other << true << true << QStringList();
    QTest::newRow("no conf.d included") << family << false << false << QStringList{"WenQuanYi Micro Hei"};
}

void TestFontConfiguration::fontsAtStart()
{
    QFETCH(QString, fontFolder);
    QFETCH(bool, includesConfD);
    QFETCH(bool, heldBack);
    QFETCH(QStringList, families);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeConfiguration(dir, fontFolder, "");
    if (!includesConfD)
        write(dir.filePath("fonts.conf"), ("<dir>" + fontFolder + "</dir><cachedir>" + dir.filePath("cache") +
                                           "</cachedir>").toUtf8());
    qputenv("FONTCONFIG_FILE", dir.filePath("fonts.conf").toUtf8());
    FcConfig *ours = preparedConfiguration();
    QCOMPARE(SystemFontsHeldBack(), heldBack);
    QStringList listed;
    FcPattern *any = FcPatternCreate();
    FcObjectSet *family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(ours, any, family);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            listed << QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(family);
    FcPatternDestroy(any);
    FcConfigDestroy(ours);
    qunsetenv("FONTCONFIG_FILE");
    for (const QString &f : families)
        QVERIFY2(listed.contains(f), qPrintable(listed.join(", ")));
    if (families.isEmpty())
        QVERIFY2(listed.isEmpty(), qPrintable(listed.join(", ")));
}

QTEST_APPLESS_MAIN(TestFontConfiguration)
#include "tst_fontconfiguration.moc"
