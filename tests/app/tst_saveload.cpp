// Save, Load and OK's save, through the window's commands and the real file
// beside the executable.
#include "FormTestKit.h"

#include "BevelPanel.h"
#include "RadioGroup.h"
#include "SpeedButton.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int DesignMode = 0;

QByteArray crlf(const char *lines)
{
    return QByteArray(lines).replace("\n", "\r\n");
}

const QByteArray WorkedExample = crlf("[sys]\ncount=3\n"
                                      "[PC1]\nCaption=PC1\nLeft=10\nTop=10\nWidth=50\nHeight=30\n"
                                      "[PC2]\nCaption=PC2\nLeft=65\nTop=10\nWidth=50\nHeight=30\n");

// A marker as the test expects it after a load.
struct Expected {
    QString caption;
    QString name;
    QRect geometry;
};

// One marker as "caption/name@left,top widthxheight", so a list compares in one line.
QString describe(const QString &caption, const QString &name, const QRect &g)
{
    return QString("%1/%2@%3,%4 %5x%6").arg(caption, name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

QString describe(const QList<StationMarker *> &markers)
{
    QStringList parts;
    for (const StationMarker *m : markers)
        parts << describe(m->Caption(), m->objectName(), m->geometry());
    return parts.join("; ");
}

QString describe(const QList<Expected> &markers)
{
    QStringList parts;
    for (const Expected &e : markers)
        parts << describe(e.caption, e.name, e.geometry);
    return parts.join("; ");
}

// UTF-8 text as a file in UTF-16 of that order holds it, mark first.
QByteArray utf16File(const QByteArray &utf8, const QByteArray &order)
{
    const bool big = order == "BE";
    QByteArray bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : QString::fromUtf8(utf8).toStdU16String()) {
        bytes += char(big ? unit >> 8 : unit & 0xFF);
        bytes += char(big ? unit & 0xFF : unit >> 8);
    }
    return bytes;
}

// The worked example as an operator's editor may quote it.
const QByteArray QuotedExample = crlf("[sys]\ncount=\"3\"\n"
                                      "[PC1]\nCaption=\"PC1\"\nLeft=\"10\"\nTop='10'\nWidth=\"50\"\nHeight= \"30\" \n"
                                      "[PC2]\nCaption='PC2'\nLeft=\"65\"\nTop=\"10\"\nWidth=\"50\"\nHeight=\"30\"\n");

} // namespace

Q_DECLARE_METATYPE(QList<Expected>)

class TestSaveLoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void okWritesTheWorkedExample();
    void saveAfterDragChangesTwoLines();
    void loadRebuildsSavedLayout();

    void loadCases_data();
    void loadCases();

    void quotedLayoutLoadsAndSaves();
    void unicodeFile_data();
    void unicodeFile();
    void big5CaptionShownAndKept();
    void loadedNamesFollowTheCaption();
    void fewerMarkersLeaveOlderSections();
    void resetThenSave();
    void outOfRangeRightAfterStartSavesEmptyLayout();
    void unwritableFileShowsErrorAndKeepsFile();
    void fileThatCannotBeReadWhole_data();
    void fileThatCannotBeReadWhole();
    void farAwayPositionsAreHarmless();

private:
    SeenBox clickSave() { return answerBox([&] { form->SpeedButton2->click(); }); }
    SeenBox clickLoad() { return answerBox([&] { form->SpeedButton1->click(); }); }

    std::unique_ptr<TForm1> form;
};

void TestSaveLoad::init()
{
    form = showFreshForm();
}

void TestSaveLoad::cleanup()
{
    form.reset();
    QFile::setPermissions(layoutFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::remove(layoutFile());
    QDir().rmdir(layoutFile());
}

void TestSaveLoad::okWritesTheWorkedExample()
{
    QVERIFY(!pressOk(*form, "2").seen);
    QCOMPARE(readLayoutFile(), WorkedExample);
}

void TestSaveLoad::saveAfterDragChangesTwoLines()
{
    pressOk(*form, "2");
    form->RadioGroup1->SetItemIndex(DesignMode);
    Mouse mouse(form.get());
    const QPoint start = globalCentre(form->Markers()[1]);
    mouse.drag(start, {start + QPoint(175, 110)});
    QCOMPARE(form->Markers()[1]->pos(), QPoint(240, 120));

    QVERIFY(!clickSave().seen);
    QByteArray expected = WorkedExample;
    expected.replace("Left=65\r\nTop=10", "Left=240\r\nTop=120");
    QCOMPARE(readLayoutFile(), expected);
}

void TestSaveLoad::loadRebuildsSavedLayout()
{
    pressOk(*form, "3");
    form->Markers()[0]->move(300, 200);
    form->Markers()[1]->SetColor(layout::Red); // saved like a yellow one
    clickSave();
    const QByteArray saved = readLayoutFile();

    // A new start keeps the file and shows no markers until Load.
    form.reset();
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(form->Markers().isEmpty());
    form->Edit1->setText("9");
    QVERIFY(!clickLoad().seen);

    const QList<StationMarker *> markers = form->Markers();
    QCOMPARE(markers.size(), 3);
    QCOMPARE(markers[0]->geometry(), QRect(300, 200, 50, 30));
    QCOMPARE(markers[1]->geometry(), QRect(65, 10, 50, 30));
    for (StationMarker *marker : markers)
        QCOMPARE(marker->Color(), layout::Yellow);
    QCOMPARE(form->Panel2->children().first(), form->Image1);
    QCOMPARE(form->Edit1->text(), QString("9")); // Load leaves the count field alone
    QCOMPARE(readLayoutFile(), saved);           // and never writes the file
}

void TestSaveLoad::loadCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Expected>>("markers");
    QTest::addColumn<QString>("error"); // as the error box shows it

    const Expected pc1{"PC1", "PC1", {10, 10, 50, 30}};
    const QByteArray pc1Section = crlf("[PC1]\nCaption=PC1\nLeft=10\nTop=10\nWidth=50\nHeight=30\n");

    QTest::newRow("no file") << QByteArray() << QList<Expected>{} << "";
    QTest::newRow("count missing") << pc1Section << QList<Expected>{} << "";
    QTest::newRow("count 0") << crlf("[sys]\ncount=0\n") + pc1Section << QList<Expected>{} << "";
    QTest::newRow("count 1") << crlf("[sys]\ncount=1\n") + pc1Section << QList<Expected>{} << "";
    QTest::newRow("count negative") << crlf("[sys]\ncount=-4\n") + pc1Section << QList<Expected>{} << "";
    QTest::newRow("count not a number") << crlf("[sys]\ncount=two\n") + pc1Section << QList<Expected>{} << "";
    QTest::newRow("one marker") << crlf("[sys]\ncount=2\n") + pc1Section << QList<Expected>{pc1} << "";
    QTest::newRow("other letter case")
        << crlf("[SYS]\nCOUNT=2\n[pc1]\nCAPTION=PC1\nleft=10\nTOP=10\nwidth=50\nHeight=30\n")
        << QList<Expected>{pc1} << "";
    QTest::newRow("more count than sections")
        << crlf("[sys]\ncount=3\n") + pc1Section
        << QList<Expected>{pc1, {"", "", {0, 0, 0, 0}}} << "";
    QTest::newRow("size from the file, not 50 x 30")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=PC1\nLeft=0x20\nTop=$20\nWidth=x20\nHeight=010\n")
        << QList<Expected>{{"PC1", "PC1", {32, 32, 32, 10}}} << "";
    QTest::newRow("values that do not convert")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=PC1\nLeft=12px\nTop=1.5\nWidth=abc\nHeight=\n")
        << QList<Expected>{{"PC1", "PC1", {0, 0, 0, 0}}} << "";
    QTest::newRow("caption with a space")
        << crlf("[sys]\ncount=3\n") + pc1Section + crlf("[PC2]\nCaption=PC 2\nLeft=65\nTop=10\nWidth=50\nHeight=30\n")
        << QList<Expected>{pc1, {"PC 2", "", {0, 0, 65, 17}}} << "''PC 2'' is not a valid component name.";
    QTest::newRow("caption starting with a digit")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=1PC\n") << QList<Expected>{{"1PC", "", {0, 0, 65, 17}}}
        << "''1PC'' is not a valid component name.";
#ifndef Q_OS_WIN
    // Without a mark, the system's code page: UTF-8 on Linux (big5CaptionShownAndKept has Windows').
    QTest::newRow("caption with non-ASCII letters")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=電腦1\nLeft=5\n") << QList<Expected>{{"電腦1", "", {0, 0, 65, 17}}}
        << "''電腦1'' is not a valid component name.";
#endif
    QTest::newRow("caption with non-ASCII letters, UTF-8 mark")
        << "\xEF\xBB\xBF" + crlf("[sys]\ncount=2\n[PC1]\nCaption=電腦1\nLeft=5\n")
        << QList<Expected>{{"電腦1", "", {0, 0, 65, 17}}} << "''電腦1'' is not a valid component name.";
    QTest::newRow("repeated caption")
        << crlf("[sys]\ncount=4\n") + pc1Section + crlf("[PC2]\nCaption=PC1\nLeft=65\n[PC3]\nCaption=PC3\n")
        << QList<Expected>{pc1, {"PC1", "", {0, 0, 65, 17}}} << "A component named PC1 already exists.";
    QTest::newRow("a control's name in another case")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=image1\n") << QList<Expected>{{"image1", "", {0, 0, 65, 17}}}
        << "A component named image1 already exists.";
    // The whole caption shows, its NUL as a symbol, and the full stop after it.
    QTest::newRow("caption with a NUL byte")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=PC") + QByteArray(1, '\0') + crlf("1\n")
        << QList<Expected>{{QString("PC") + QChar(0) + "1", "", {0, 0, 65, 17}}}
        << QString::fromUtf8("''PC\u24001'' is not a valid component name.");
    QTest::newRow("quoted values")
        << QuotedExample << QList<Expected>{pc1, {"PC2", "PC2", {65, 10, 50, 30}}} << "";
    QTest::newRow("quoted caption that is no name")
        << crlf("[sys]\ncount='2'\n[PC1]\nCaption=\"PC 1\"\n") << QList<Expected>{{"PC 1", "", {0, 0, 65, 17}}}
        << "''PC 1'' is not a valid component name.";
    // Vertical tab and form feed are blanks as the profile reader trims them.
    QTest::newRow("vertical tab and form feed around names and values")
        << crlf("\v[\fsys\v]\ncount=2\v\n\f[PC1]\n\vCaption\f=\vPC1\f\nLeft=\v10\nTop=\f10\nWidth=50\v\nHeight=30\n")
        << QList<Expected>{pc1} << "";
    QTest::newRow("a key line without =: no value, and the later line hidden")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=PC1\nLeft\nLeft=10\nTop=10\nWidth=50\nHeight=30\n")
        << QList<Expected>{{"PC1", "PC1", {0, 10, 50, 30}}} << "";
    QTest::newRow("markup caption is refused as text")
        << crlf("[sys]\ncount=2\n[PC1]\nCaption=<b>x</b>\n") << QList<Expected>{{"<b>x</b>", "", {0, 0, 65, 17}}}
        << "''<b>x</b>'' is not a valid component name.";
}

void TestSaveLoad::loadCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Expected>, markers);
    QFETCH(QString, error);

    pressOk(*form, "4"); // markers that Load must replace
    if (file.isNull())
        QFile::remove(layoutFile());
    else
        writeLayoutFile(file);

    const SeenBox box = clickLoad();
    QCOMPARE(box.seen, !error.isEmpty());
    if (box.seen) {
        QCOMPARE(box.objectName, QString("ErrorBox"));
        QCOMPARE(box.text, error);
    }
    const QList<StationMarker *> made = form->Markers();
    QCOMPARE(describe(made), describe(markers));
    for (StationMarker *marker : made)
        QCOMPARE(marker->Color(), layout::Yellow);
    QCOMPARE(form->Panel2->children().first(), form->Image1);
    // Reading never creates or changes the file.
    QCOMPARE(QFile::exists(layoutFile()), !file.isNull());
    if (!file.isNull())
        QCOMPARE(readLayoutFile(), file);
}

// Quoted values load as the profile reader reads them, and a save after such
// a Load keeps the layout, writing the values it writes without quotes.
void TestSaveLoad::quotedLayoutLoadsAndSaves()
{
    writeLayoutFile(QuotedExample);
    QVERIFY(!clickLoad().seen);
    QCOMPARE(form->Markers().size(), 2);
    QVERIFY(!clickSave().seen);
    QCOMPARE(readLayoutFile(), QByteArray(WorkedExample).replace("Height=30\r\n[PC2]", "Height= 30\r\n[PC2]"));
}

void TestSaveLoad::unicodeFile_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::newRow("UTF-16 LE (Notepad's Unicode)") << QByteArray("LE");
    QTest::newRow("UTF-16 BE") << QByteArray("BE");
}

// A UTF-16 file loads every marker; a save writes it back in the same
// UTF-16, mark first, only the changed values different; Load gives the
// markers back from it.
void TestSaveLoad::unicodeFile()
{
    QFETCH(QByteArray, order);
    const QByteArray text = "; \xE7\xB6\xB2\xE5\x92\x96\r\n" + WorkedExample; // a comment: 網咖
    writeLayoutFile(utf16File(text, order));
    QVERIFY(!clickLoad().seen);
    QCOMPARE(describe(form->Markers()), "PC1/PC1@10,10 50x30; PC2/PC2@65,10 50x30");

    form->Markers()[1]->move(240, 120);
    QVERIFY(!clickSave().seen);
    QByteArray expected = text;
    expected.replace("Left=65\r\nTop=10", "Left=240\r\nTop=120");
    QCOMPARE(readLayoutFile(), utf16File(expected, order));

    QVERIFY(!clickLoad().seen);
    QCOMPARE(describe(form->Markers()), "PC1/PC1@10,10 50x30; PC2/PC2@240,120 50x30");
    QVERIFY(!pressOk(*form, "3").seen); // a section added, in UTF-16 too
    QVERIFY(readLayoutFile().startsWith(utf16File("; ", order)));
    QVERIFY(readLayoutFile().contains(utf16File("\r\n[PC3]\r\nCaption=PC3\r\nLeft=120\r\n", order).mid(2)));
}

// A caption in the system's code page: Big5 under the code page 950 of a
// Traditional Chinese Windows (run so by tst_saveload_cp950) shows as 包廂1;
// Linux takes the file as UTF-8, which these bytes are not. It is refused as
// a name either way, and a save leaves its bytes as they are.
void TestSaveLoad::big5CaptionShownAndKept()
{
    const QByteArray big5 = "\xA5\x5D\xB4\x5B" "1";
#ifdef Q_OS_WIN
    if (GetACP() != 950)
        QSKIP("needs the ANSI code page 950 (tst_saveload_cp950)");
    const QString shown = QString::fromUtf8("\xE5\x8C\x85\xE5\xBB\x82" "1"); // 包廂1
#else
    const QString shown = QString::fromUtf8(big5);
#endif
    const QByteArray file = crlf("[sys]\ncount=3\n[PC1]\nCaption=PC1\nLeft=10\n[PC2]\nCaption=") + big5
        + crlf("\nLeft=65\n");
    writeLayoutFile(file);
    const SeenBox load = clickLoad();
    QCOMPARE(load.text, "''" + shown + "'' is not a valid component name.");
    QCOMPARE(form->Markers().size(), 2);
    QCOMPARE(form->Markers()[1]->Caption(), shown);

    form->Markers()[0]->move(30, 40);
    QVERIFY(!clickSave().seen);
    QByteArray expected = file;
    expected.replace("Caption=PC1\r\nLeft=10\r\n", "Caption=PC1\r\nLeft=30\r\nTop=40\r\nWidth=0\r\nHeight=0\r\n");
    QCOMPARE(readLayoutFile(), expected);
}

void TestSaveLoad::loadedNamesFollowTheCaption()
{
    // Section PC2 names its marker Desk: Save writes [Desk] and leaves [PC2].
    writeLayoutFile(crlf("[sys]\ncount=3\n[PC1]\nCaption=PC1\nLeft=10\nTop=10\nWidth=50\nHeight=30\n"
                         "[PC2]\nCaption=Desk\nLeft=65\nTop=10\nWidth=50\nHeight=30\n"));
    clickLoad();
    QCOMPARE(form->Markers()[1]->objectName(), QString("Desk"));
    form->Markers()[1]->move(200, 100);
    clickSave();
    const QByteArray saved = readLayoutFile();
    QVERIFY(saved.contains(crlf("[PC2]\nCaption=Desk\nLeft=65\nTop=10\n")));
    QVERIFY(saved.endsWith(crlf("[Desk]\nCaption=Desk\nLeft=200\nTop=100\nWidth=50\nHeight=30\n")));

    clickLoad();
    QCOMPARE(form->Markers()[1]->pos(), QPoint(65, 10)); // rebuilt from the older PC2 values
}

void TestSaveLoad::fewerMarkersLeaveOlderSections()
{
    pressOk(*form, "12");
    pressOk(*form, "5");
    const QByteArray saved = readLayoutFile();
    QVERIFY(saved.startsWith("[sys]\r\ncount=6\r\n"));
    QVERIFY(saved.contains("[PC12]\r\nCaption=PC12\r\n"));
    clickLoad();
    QCOMPARE(form->Markers().size(), 5);
}

void TestSaveLoad::resetThenSave()
{
    pressOk(*form, "3");
    form->Button2->click();
    clickSave();
    const QByteArray saved = readLayoutFile();
    QVERIFY(saved.startsWith("[sys]\r\ncount=1\r\n"));
    QVERIFY(saved.contains("[PC3]"));
    clickLoad();
    QVERIFY(form->Markers().isEmpty());
}

void TestSaveLoad::outOfRangeRightAfterStartSavesEmptyLayout()
{
    writeLayoutFile(WorkedExample);
    const SeenBox box = pressOk(*form, "61");
    QVERIFY(box.seen);
    QByteArray expected = WorkedExample;
    expected.replace("count=3", "count=1");
    QCOMPARE(readLayoutFile(), expected);
}

void TestSaveLoad::unwritableFileShowsErrorAndKeepsFile()
{
    writeLayoutFile(WorkedExample);
    // Read-only for everyone; on Windows, the read-only attribute.
    QVERIFY(QFile::setPermissions(layoutFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const SeenBox save = clickSave();
    QVERIFY(save.seen);
    QCOMPARE(save.objectName, QString("ErrorBox"));
    const QString unableToWrite = "Unable to write to " + QDir::toNativeSeparators(layoutFile()) + ".";
    QCOMPARE(save.text, unableToWrite);

    // OK replaces the markers before its save fails.
    const SeenBox ok = pressOk(*form, "4");
    QCOMPARE(ok.text, unableToWrite);
    QCOMPARE(form->Markers().size(), 4);
    QVERIFY(form->Edit1->text().isEmpty());
    QCOMPARE(readLayoutFile(), WorkedExample);
}

void TestSaveLoad::fileThatCannotBeReadWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<QString>("saveError");
    const QString file = QDir::toNativeSeparators(layoutFile());
    QTest::newRow("folder") << "folder" << "Unable to read " + file + ": not a regular file."
                            << "Unable to write to " + file + ".";
    QTest::newRow("2 GiB sparse file") << "sparse" << "Unable to read " + file + ": larger than 256 MiB."
                                       << "Unable to write to " + file + ": larger than 256 MiB.";
}

// A file that is there but cannot be read whole is named in the error box:
// Load changes no marker and Save leaves the file as it was, both at once.
void TestSaveLoad::fileThatCannotBeReadWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, loadError);
    QFETCH(QString, saveError);
    pressOk(*form, "3");
    QFile::remove(layoutFile());
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(layoutFile()));
    } else {
        QFile file(layoutFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(2) << 30)); // nothing stored: a file system keeps it sparse
    }
    const QString before = describe(form->Markers());

    QElapsedTimer timer;
    timer.start();
    const SeenBox load = clickLoad();
    QVERIFY(load.seen);
    QCOMPARE(load.objectName, QString("ErrorBox"));
    QCOMPARE(load.text, loadError);
    QCOMPARE(describe(form->Markers()), before);

    const SeenBox save = clickSave();
    QVERIFY(save.seen);
    QCOMPARE(save.text, saveError);
    QVERIFY2(timer.elapsed() < 10000, "refused without reading it");
    if (kind == "folder") {
        QVERIFY(QFileInfo(layoutFile()).isDir());
        QVERIFY(QDir().rmdir(layoutFile()));
    } else {
        QCOMPARE(QFileInfo(layoutFile()).size(), qint64(2) << 30);
        QVERIFY(QFile::remove(layoutFile()));
    }
}

void TestSaveLoad::farAwayPositionsAreHarmless()
{
    writeLayoutFile(crlf("[sys]\ncount=3\n[PC1]\nCaption=PC1\nLeft=2147483647\nTop=-2147483648\n"
                         "Width=2147483647\nHeight=-5\n[PC2]\nCaption=PC2\nLeft=700\nTop=10\nWidth=50\nHeight=30\n"));
    clickLoad();
    QCOMPARE(form->Markers().size(), 2);
    form->RadioGroup1->SetItemIndex(DesignMode);
    Mouse mouse(form.get());
    // PC2 lies beyond the right edge: it stays until a proposal falls inside.
    const QPoint start = form->Panel2->mapToGlobal(QPoint(300, 20));
    form->Markers()[1]->move(700, 10);
    mouse.press(start);
    mouse.release(start);
    clickSave();
    QVERIFY(readLayoutFile().contains("[PC2]\r\nCaption=PC2\r\nLeft=700\r\n"));
}

CAFELAYOUT_TEST_MAIN(TestSaveLoad)
#include "tst_saveload.moc"
