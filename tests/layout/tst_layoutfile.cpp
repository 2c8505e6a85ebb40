/*
 * Checks that marker layouts survive being saved as INI text and loaded back, and fixes how odd,
 * refused or hand-edited text is handled. Tests obtain their text either from literal CRLF lines
 * or by saving markers into an in-memory IniDocument. They then compare the loaded markers, the
 * error and the refused caption, or the exact saved bytes. Data functions supply the variations,
 * and no test leaves state behind for another, so they can run in any order.
 */
#include "IniDocument.h"
#include "LayoutFile.h"

#include <QByteArray>
#include <QTest>

#include <string>
#include <string_view>
#include <vector>

using layout::IniDocument;
using layout::MarkerRecord;

using Markers = std::vector<MarkerRecord>;
using Names = std::vector<std::string>;

// Registers the alias with Qt's meta-type system, through which test data columns store their
// values and QFETCH gets them back.
Q_DECLARE_METATYPE(Markers)
Q_DECLARE_METATYPE(Names)

namespace layout {
// Gives one marker on one line for failure messages, for example {"PC1", "PC1", 10, 10, 50x30}.
static std::string describe(const MarkerRecord &marker)
{
    return "{\"" + marker.caption + "\", \"" + marker.name + "\", " + std::to_string(marker.left) + ", "
        + std::to_string(marker.top) + ", " + std::to_string(marker.width) + "x"
        + std::to_string(marker.height) + "}";
}

// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// MarkerRecord. QTest frees the result with delete[], hence qstrdup, which allocates with new[].
char *toString(const MarkerRecord &marker)
{
    return qstrdup(describe(marker).c_str());
}

// Found by the same lookup, since the vector's element type brings in namespace layout. The size
// comes first so that a mere difference in length shows at once.
char *toString(const std::vector<MarkerRecord> &markers)
{
    std::string text = std::to_string(markers.size()) + " markers:";
    for (const MarkerRecord &marker : markers)
        text += " " + describe(marker);
    return qstrdup(text.c_str());
}
} // namespace layout

namespace {

// Takes the length from the array rather than from a terminator, so NUL bytes inside the text
// survive. The view is valid only while the array lives unchanged.
std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Each line is a C string and so ends at its first NUL; text that holds a NUL has to be joined on
// separately.
QByteArray crlfLines(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines)
        text.append(line).append("\r\n");
    return text;
}

// Markers named by their captions, as OK makes them: PC1, PC2, ... in rows.
Markers generated(int count)
{
    Markers markers;
    for (int n = 1; n <= count; ++n) {
        const std::string name = "PC" + std::to_string(n);
        // Ten markers to a row, 55 apart, with rows 35 apart: n = 12 gives left 10 + 1 * 55 = 65
        // and top 10 + 1 * 35 = 45.
        markers.push_back({name, name, 10 + (n - 1) % 10 * 55, 10 + (n - 1) / 10 * 35, 50, 30});
    }
    return markers;
}

// With no control names given, a caption can clash only with a marker loaded before it.
const Names NoControls;

// The window's own components, which markers may not take.
const Names ControlNames{"Image1", "Panel1", "Splitter1", "Edit1"};

} // namespace

// QTest runs each private slot as a test. A slot with a partner ending in _data runs once for each
// row the partner adds, so the two names must stay in step.
class TestLayoutFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();

    void loadCount_data();
    void loadCount();

    void loadRefusedCaption_data();
    void loadRefusedCaption();
    void refusedCaptionShownInItsCodePage_data();
    void refusedCaptionShownInItsCodePage();

    void saveFewerMarkers_data();
    void saveFewerMarkers();

    void unnamedMarkerHasNoSection();
    void deskCaptionInAnotherSection();
    void saveKeepsKeySpelling();
    void blanksAsTheProfileReaderTrims_data();
    void blanksAsTheProfileReaderTrims();

    void filePath_data();
    void filePath();
};

void TestLayoutFile::roundTrip_data()
{
    QTest::addColumn<Markers>("markers");

    QTest::newRow("none") << Markers{};
    QTest::newRow("one") << generated(1);
    QTest::newRow("sixty") << generated(60);
    // The ends of the int range must come back unchanged. The lowest int is written as a
    // subtraction because 2147483648 itself does not fit an int.
    QTest::newRow("far, negative and odd sizes")
        << Markers{{"PC1", "PC1", -5, 0, 1, 2}, {"PC2", "PC2", 2147483647, -2147483647 - 1, 0, 999}};
}

void TestLayoutFile::roundTrip()
{
    QFETCH(Markers, markers);

    IniDocument file;
    layout::saveLayout(markers, file);
    // Loading from a fresh document built from the bytes makes the values pass through the text,
    // not just through the document they were saved in.
    const layout::LoadedLayout loaded = layout::loadLayout(IniDocument(file.bytes()), ControlNames);
    QCOMPARE(loaded.error, std::string());
    QVERIFY(!loaded.refusedCaption);
    QCOMPARE(loaded.markers, markers);
}

void TestLayoutFile::loadCount_data()
{
    QTest::addColumn<QByteArray>("sys");
    QTest::addColumn<int>("expected");

    QTest::newRow("no [sys]") << QByteArray() << 0;
    // A key that merely begins with "count" must not be taken for it.
    QTest::newRow("count missing") << QByteArray("[sys]\r\nCount2=3\r\n") << 0;
    QTest::newRow("0") << QByteArray("[sys]\r\ncount=0\r\n") << 0;
    // The stored count includes the picture, so a file with n markers says n + 1.
    QTest::newRow("1: the picture alone") << QByteArray("[sys]\r\ncount=1\r\n") << 0;
    QTest::newRow("negative") << QByteArray("[sys]\r\ncount=-3\r\n") << 0;
    // Taking 1 from the lowest int would overflow, so this row guards the order of range check and
    // subtraction.
    QTest::newRow("lowest") << QByteArray("[sys]\r\ncount=-2147483648\r\n") << 0;
    QTest::newRow("not a number") << QByteArray("[sys]\r\ncount=three\r\n") << 0;
    // Section and key match in any letter case, and $ introduces a hexadecimal number: $3 is 3,
    // which leaves 2 markers.
    QTest::newRow("hexadecimal") << QByteArray("[SYS]\r\nCOUNT=$3\r\n") << 2;
    QTest::newRow("as many as sections") << QByteArray("[sys]\r\ncount=3\r\n") << 2;
    QTest::newRow("more than sections") << QByteArray("[sys]\r\ncount=6\r\n") << 5;
    // The cap of 1000 applies to markers, not to count: 1001 gives exactly 1000, and 1002 would
    // give 1001 but is cut to 1000.
    QTest::newRow("at the cap") << QByteArray("[sys]\r\ncount=1001\r\n") << 1000;
    QTest::newRow("past the cap") << QByteArray("[sys]\r\ncount=1002\r\n") << 1000;
    QTest::newRow("highest") << QByteArray("[sys]\r\ncount=2147483647\r\n") << 1000;
}

// The file holds sections PC1 and PC2; count says how many markers Load makes,
// and markers past the sections present come out empty.
void TestLayoutFile::loadCount()
{
    QFETCH(QByteArray, sys);
    QFETCH(int, expected);

    // Top=$A checks hexadecimal in a coordinate; it must load as 10. The [sys] part comes last, so
    // its place in the file must not matter.
    const QByteArray text = crlfLines({"[PC1]", "Caption=PC1", "Left=10", "Top=10", "Width=50", "Height=30",
                                       "[PC2]", "Caption=PC2", "Left=65", "Top=$A", "Width=50", "Height=30"})
        + sys;
    const layout::LoadedLayout loaded = layout::loadLayout(IniDocument(view(text)), ControlNames);
    QCOMPARE(loaded.error, std::string());
    QVERIFY(!loaded.refusedCaption);
    QCOMPARE(int(loaded.markers.size()), expected);

    const Markers present{{"PC1", "PC1", 10, 10, 50, 30}, {"PC2", "PC2", 65, 10, 50, 30}};
    for (std::size_t i = 0; i < loaded.markers.size(); ++i)
        QCOMPARE(loaded.markers[i], i < present.size() ? present[i] : MarkerRecord{});
}

void TestLayoutFile::loadRefusedCaption_data()
{
    QTest::addColumn<QByteArray>("secondCaption");
    QTest::addColumn<Names>("controlNames");
    QTest::addColumn<QByteArray>("error");

    // Builds the expected message, with two single quotes on each side of the caption. The caption
    // arrives as a C string, so a NUL cannot be passed in here.
    const auto invalid = [](const char *caption) {
        return "''" + QByteArray(caption) + "'' is not a valid component name";
    };
    QTest::newRow("blank inside") << QByteArray("PC 1") << NoControls << invalid("PC 1");
    QTest::newRow("digit first") << QByteArray("1PC") << NoControls << invalid("1PC");
    // The literal is split before the 1 because a hex escape would otherwise take that digit as
    // part of itself.
    QTest::newRow("non-ASCII") << QByteArray("\xE9\x9B\xBB\xE8\x85\xA6" "1") << NoControls
                               << invalid("\xE9\x9B\xBB\xE8\x85\xA6" "1");
    QTest::newRow("hyphen") << QByteArray("PC-2") << NoControls << invalid("PC-2");
    // These bytes are not valid UTF-8, yet the message must hold them unchanged.
    QTest::newRow("invalid garbage bytes") << QByteArray("P\xFF\xC3") << NoControls << invalid("P\xFF\xC3");
    // A NUL would cut the message short: it shows as the symbol for NUL.
    QTest::newRow("NUL inside") << QByteArray("PC\0" "1", 4) << NoControls
                                << invalid("PC\xE2\x90\x80" "1");
    QTest::newRow("repeated caption") << QByteArray("PC1") << NoControls
                                      << QByteArray("A component named PC1 already exists");
    // Names clash regardless of letter case, and the message quotes the caption as the file spells
    // it.
    QTest::newRow("repeated in other case") << QByteArray("pc1") << NoControls
                                            << QByteArray("A component named pc1 already exists");
    QTest::newRow("a control's name in other case")
        << QByteArray("image1") << ControlNames << QByteArray("A component named image1 already exists");
}

// A caption that cannot become a name ends Load at its marker: the markers
// before it stay, the caption is reported, nothing after it is read.
void TestLayoutFile::loadRefusedCaption()
{
    QFETCH(QByteArray, secondCaption);
    QFETCH(Names, controlNames);
    QFETCH(QByteArray, error);

    // A count of 4 asks for three markers, and PC3 has a valid caption. Finding PC1 alone
    // afterwards therefore shows that Load stopped at the second marker.
    const QByteArray text = crlfLines({"[sys]", "count=4", "[PC1]", "Caption=PC1", "Left=10", "Top=10",
                                       "Width=50", "Height=30", "[PC2]"})
        + "Caption=" + secondCaption + "\r\n" + crlfLines({"Left=65", "[PC3]", "Caption=PC3"});
    const layout::LoadedLayout loaded = layout::loadLayout(IniDocument(view(text)), controlNames);
    QCOMPARE(QByteArray::fromStdString(loaded.error), error);
    // The refused caption is kept as raw bytes: for the NUL row it holds the NUL itself, while the
    // error shows the symbol.
    QCOMPARE(loaded.refusedCaption, std::optional<std::string>(secondCaption.toStdString()));
    QCOMPARE(loaded.markers, (Markers{{"PC1", "PC1", 10, 10, 50, 30}}));
}

void TestLayoutFile::refusedCaptionShownInItsCodePage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("error");
    const QByteArray lines = "[sys]\r\ncount=2\r\n[PC1]\r\nCaption=";
    QTest::newRow("no mark: the system's code page")
        << lines + "Caf\xE9\r\n" << QByteArray("''Caf\xC3\xA9'' is not a valid component name");
    // The explicit length 5 counts E9, NUL, 1, CR and LF; without it the array would end at the
    // NUL.
    QTest::newRow("no mark, NUL kept through it")
        << lines + QByteArray("\xE9\0" "1\r\n", 5) << QByteArray("''\xC3\xA9\xE2\x90\x80" "1'' is not a valid component name");
    // Were the converter applied here as well, C3 A9 would be read as two Latin-1 characters and
    // come out as C3 83 C2 A9.
    QTest::newRow("UTF-8 mark: UTF-8 as it is")
        << "\xEF\xBB\xBF" + lines + "Caf\xC3\xA9\r\n" << QByteArray("''Caf\xC3\xA9'' is not a valid component name");
}

// The refused caption shows in the error as the system reads the file's
// bytes (here a code page of one byte a character, as Latin-1), unless the
// file's mark says UTF-8.
void TestLayoutFile::refusedCaptionShownInItsCodePage()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, error);
    // Plays the part of the system's code page, so the result does not depend on the machine.
    // Passing the size carries a NUL through.
    const auto latin1 = [](std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())).toStdString(); };
    const layout::LoadedLayout loaded = layout::loadLayout(IniDocument(view(file)), NoControls, latin1);
    QCOMPARE(QByteArray::fromStdString(loaded.error), error);
}

void TestLayoutFile::saveFewerMarkers_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    // Count falls from 13 to 6, and sections PC6 to PC12 stay behind.
    QTest::newRow("OK 12 then OK 5") << 12 << 5;
    // With no markers left, count becomes 1 and every marker section stays as it was.
    QTest::newRow("OK 3 then Reset") << 3 << 0;
    QTest::newRow("OK 60 then OK 59") << 60 << 59;
}

// Saving fewer markers lowers count and leaves the sections past it in the
// file; Load then reads only as many as count says.
void TestLayoutFile::saveFewerMarkers()
{
    QFETCH(int, first);
    QFETCH(int, second);

    IniDocument file;
    layout::saveLayout(generated(first), file);
    const std::string before = file.bytes();
    Markers fewer = generated(second);
    // Shifts the markers so that the rewritten sections differ from the first save; stale values
    // would otherwise go unnoticed.
    for (MarkerRecord &marker : fewer)
        marker.left += 1000;
    layout::saveLayout(fewer, file);

    const IniDocument reread(file.bytes());
    // The default of -1 matches no expected count, so a missing key fails the comparison.
    QCOMPARE(reread.readInteger("sys", "count", -1), second + 1);
    // From the first section past the new count on, the text is as it was.
    const std::string firstLeft = "[PC" + std::to_string(second + 1) + "]";
    const std::string after = file.bytes();
    // The closing bracket in the searched text keeps [PC1] from matching [PC10]. If the section
    // were gone, find would return npos and substr would throw.
    QCOMPARE(after.substr(after.find(firstLeft)), before.substr(before.find(firstLeft)));
    const layout::LoadedLayout loaded = layout::loadLayout(reread, ControlNames);
    QCOMPARE(loaded.error, std::string());
    QCOMPARE(loaded.markers, fewer);
}

// A marker whose name was refused is still counted, but writes no section;
// Load then makes an empty marker in its place.
void TestLayoutFile::unnamedMarkerHasNoSection()
{
    // The second marker has a caption but an empty name, which is how a refused name looks to
    // Save.
    const Markers markers{{"PC1", "PC1", 10, 10, 50, 30},
                          {"PC 2", "", 65, 10, 50, 30},
                          {"PC3", "PC3", 120, 10, 50, 30}};
    IniDocument file;
    layout::saveLayout(markers, file);
    QCOMPARE(QByteArray::fromStdString(file.bytes()),
             crlfLines({"[sys]", "count=4",
                        "[PC1]", "Caption=PC1", "Left=10", "Top=10", "Width=50", "Height=30",
                        "[PC3]", "Caption=PC3", "Left=120", "Top=10", "Width=50", "Height=30"}));

    const layout::LoadedLayout loaded = layout::loadLayout(file, ControlNames);
    QCOMPARE(loaded.error, std::string());
    // The caption "PC 2" was not written, so it is lost on reloading, while PC3 still keeps its
    // third place.
    QCOMPARE(loaded.markers, (Markers{markers[0], MarkerRecord{}, markers[2]}));
}

// Section PC2 holds the caption Desk: Load names marker 2 Desk, Save writes
// it to a new [Desk] section, and [PC2], which Load reads, keeps the old values.
void TestLayoutFile::deskCaptionInAnotherSection()
{
    const QByteArray text = crlfLines({"[sys]", "count=3",
                                       "[PC1]", "Caption=PC1", "Left=10", "Top=10", "Width=50", "Height=30",
                                       "[PC2]", "Caption=Desk", "Left=65", "Top=10", "Width=50", "Height=30"});
    IniDocument file(view(text));
    layout::LoadedLayout loaded = layout::loadLayout(file, ControlNames);
    QCOMPARE(loaded.error, std::string());
    const Markers asLoaded{{"PC1", "PC1", 10, 10, 50, 30}, {"Desk", "Desk", 65, 10, 50, 30}};
    QCOMPARE(loaded.markers, asLoaded);

    Markers moved = loaded.markers;
    moved[1].left = 240;
    moved[1].top = 120;
    layout::saveLayout(moved, file);
    // The original text must stand byte for byte, with the new section added at the end.
    QCOMPARE(QByteArray::fromStdString(file.bytes()),
             text + crlfLines({"[Desk]", "Caption=Desk", "Left=240", "Top=120", "Width=50", "Height=30"}));

    loaded = layout::loadLayout(file, ControlNames);
    // Load goes by the numbered section, so marker 2 is back at 65, 10 and the move to 240, 120 is
    // not seen.
    QCOMPARE(loaded.markers, asLoaded);
}

// A hand-edited file spells its keys its own way: Save changes the values
// and keeps every key as it stands.
void TestLayoutFile::saveKeepsKeySpelling()
{
    IniDocument file(view(crlfLines({"[SYS]", "COUNT=9", "[pc1]", "CAPTION=PC1", "left=5"})));
    // One marker turns COUNT=9 into 2 and left=5 into 7. The keys the section lacks are added
    // after its existing ones.
    layout::saveLayout(Markers{{"PC1", "PC1", 7, 8, 50, 30}}, file);
    QCOMPARE(QByteArray::fromStdString(file.bytes()),
             crlfLines({"[SYS]", "COUNT=2", "[pc1]", "CAPTION=PC1", "left=7", "Top=8", "Width=50", "Height=30"}));
}

void TestLayoutFile::blanksAsTheProfileReaderTrims_data()
{
    QTest::addColumn<char>("blank");
    QTest::newRow("space") << ' ';
    QTest::newRow("tab") << '\t';
    QTest::newRow("vertical tab") << '\v';
    QTest::newRow("form feed") << '\f';
}

// A hand-edited file with a blank everywhere the profile reader trims one:
// before "[" and inside "[ ]", around keys, "=" and values. Load reads each
// value, and Save updates those very lines: no second [sys] or [PC1].
void TestLayoutFile::blanksAsTheProfileReaderTrims()
{
    QFETCH(char, blank);
    // Each ~ in the pattern stands for the blank under test, so one text serves all rows.
    const auto withBlank = [&](const char *text) { return QByteArray(text).replace('~', blank); };
    IniDocument file(view(withBlank("~[~sys~]~\r\n~count~=~2~\r\n~[~PC1~]\r\n~Caption~=~PC1~\r\n"
                                    "Left=~65\r\nTop~=7~\r\n~Width=50\r\nHeight=~30~\r\n")));
    const layout::LoadedLayout loaded = layout::loadLayout(file, ControlNames);
    QCOMPARE(loaded.error, std::string());
    QCOMPARE(loaded.markers, (Markers{{"PC1", "PC1", 65, 7, 50, 30}}));

    layout::saveLayout(Markers{{"PC1", "PC1", 240, 120, 50, 30}}, file);
    // Save replaces a value together with the blanks after it but keeps those before it: "Top~=7~"
    // becomes "Top~=120" and "Left=~65" becomes "Left=~240". Caption loses its trailing blank too,
    // though its value is the same.
    QCOMPARE(QByteArray::fromStdString(file.bytes()),
             withBlank("~[~sys~]~\r\n~count~=~2\r\n~[~PC1~]\r\n~Caption~=~PC1\r\n"
                       "Left=~240\r\nTop~=120\r\n~Width=50\r\nHeight=~30\r\n"));
}

void TestLayoutFile::filePath_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("absolute") << QByteArray("/opt/x/cafelayout") << QByteArray("/opt/x/sys.ini");
    QTest::newRow("root") << QByteArray("/cafelayout") << QByteArray("/sys.ini");
    QTest::newRow("relative") << QByteArray("./bin/cafelayout") << QByteArray("./bin/sys.ini");
    // The path is cut at the last slash, so dots in the folder or the program's name play no part.
    QTest::newRow("dot in folder") << QByteArray("/opt/x.y/cafe.layout") << QByteArray("/opt/x.y/sys.ini");
    // Without a slash the result is the bare file name, which is relative to the current
    // directory.
    QTest::newRow("no folder") << QByteArray("cafelayout") << QByteArray("sys.ini");
}

void TestLayoutFile::filePath()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(layout::layoutFilePath(view(executable))), expected);
}

// Runs the tests without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
