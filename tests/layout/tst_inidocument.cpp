/*
 * Checks IniDocument by parsing small INI texts, reading and writing keys in them, and comparing
 * the resulting bytes exactly, so that a lost blank, line end or comment fails a test. Most tests
 * are driven by tables: a _data slot lays out rows of input and expected result, and its namesake
 * feeds one row at a time through view() into a document and back through bytesOf(). The rest run
 * longer sequences: saving markers through saveLayout, UTF-16 files, many keys in one call,
 * repeated saves, and copies. The tests share only constants and helpers; each builds its own
 * documents, so their order does not matter.
 */
#include "IniDocument.h"
#include "LayoutFile.h"

#include <QByteArray>
#include <QTest>

#include <optional>

#include <string>
#include <string_view>
#include <vector>

using layout::IniDocument;
using layout::MarkerRecord;

namespace {

// Lends the array's bytes as a string_view without copying them. The array must outlive each use
// of the view; a temporary array passed here lasts until the end of the full expression.
std::string_view view(const QByteArray &bytes)
{
    // The size is passed explicitly because rows hold NUL bytes; a view made from the pointer
    // alone would stop at the first one.
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArray bytesOf(const IniDocument &doc)
{
    // fromStdString takes the string's whole length, so NUL bytes in the document reach the
    // comparison.
    return QByteArray::fromStdString(doc.bytes());
}

// Lines joined with CR LF, each one ended.
QByteArray crlfLines(std::initializer_list<const char *> lines)
{
    QByteArray text;
    // Each line is appended as a C string and would be cut at a NUL, so rows holding NUL bytes are
    // built from a QByteArray with a length instead.
    for (const char *line : lines)
        text.append(line).append("\r\n");
    return text;
}

// Bytes that are not text: NUL, a lone continuation byte, a cut two-byte
// sequence, an overlong encoding and a run of 0xFF.
QByteArray garbage()
{
    // The length is needed because the first byte is NUL, where a plain literal would end. Fifteen
    // counts the fourteen bytes written here and the literal's own closing NUL. With a NUL at both
    // ends there is no blank to trim, and with no line end inside, the whole run can serve as one
    // value and read back unchanged.
    return QByteArray("\x00\x80 \xC3\x28 \xC0\xAF \xFF\xFF\xFF\xFF\xFF", 15);
}

// Passed as the default on reads, so that a missing key, which gives this text, can be told from a
// key that is present but empty, which gives "".
const QByteArray Fallback = "<fallback>";

// The blanks the profile reader trims around names and values, by name.
const std::pair<QString, char> Blanks[] = {
    {"space", ' '}, {"tab", '\t'}, {"vertical tab", '\v'}, {"form feed", '\f'}};

// UTF-16 units as a file of that order holds them, after its byte-order mark.
QByteArray utf16File(const std::u16string &units, const QByteArray &order)
{
    // Anything other than "BE" is taken as little-endian, so a misspelt order in a row would
    // quietly test the wrong one.
    const bool big = order == "BE";
    QByteArray bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    // Splits each unit into two bytes: U+5305 becomes 53 05 in big-endian order and 05 53 in
    // little-endian. Surrogates are written like any other unit, which lets a test build text that
    // is not well formed.
    for (const char16_t unit : units) {
        bytes += char(big ? unit >> 8 : unit & 0xFF);
        bytes += char(big ? unit & 0xFF : unit >> 8);
    }
    return bytes;
}

std::u16string unitsOf(const QByteArray &utf8)
{
    // Only for well-formed UTF-8: fromUtf8 puts replacement characters in place of invalid bytes,
    // so garbage() would not survive the trip. Tests that need odd units write them as UTF-16
    // literals.
    return QString::fromUtf8(utf8).toStdU16String();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it is called before its namesake to fill the table, and the namesake then runs once
// for each row. A new table test needs both names to match.
class TestIniDocument : public QObject {
    Q_OBJECT

private slots:
    void workedExample();
    void dragRewritesTwoLines();

    void write_data();
    void write();

    void read_data();
    void read();

    void readLongValue_data();
    void readLongValue();

    void readInteger_data();
    void readInteger();

    void parseKeepsBytes_data();
    void parseKeepsBytes();

    void utf16_data();
    void utf16();
    void utf16KeepsEveryUnit_data();
    void utf16KeepsEveryUnit();
    void largeUtf16WrittenOutWhole_data();
    void largeUtf16WrittenOutWhole();

    void writesInLargeSection();
    void manyKeysAtOnce();
    void repeatedWritesAndReads();
    void copiesAreIndependent();
};

void TestIniDocument::workedExample()
{
    IniDocument doc;
    const std::vector<MarkerRecord> markers{{"PC1", "PC1", 10, 10, 50, 30},
                                            {"PC2", "PC2", 65, 10, 50, 30}};
    // The document starts empty, so the sections appear in the order saveLayout writes them: [sys]
    // first, then the markers in the vector's order. For these two markers the count written is 3,
    // one more than their number.
    layout::saveLayout(markers, doc);
    QCOMPARE(bytesOf(doc), crlfLines({"[sys]", "count=3",
                                      "[PC1]", "Caption=PC1", "Left=10", "Top=10", "Width=50", "Height=30",
                                      "[PC2]", "Caption=PC2", "Left=65", "Top=10", "Width=50", "Height=30"}));
}

void TestIniDocument::dragRewritesTwoLines()
{
    IniDocument doc;
    std::vector<MarkerRecord> markers{{"PC1", "PC1", 10, 10, 50, 30}, {"PC2", "PC2", 65, 10, 50, 30}};
    layout::saveLayout(markers, doc);
    // Splitting at LF leaves the CR at the end of each piece, which is why the expected changes
    // below show "\r" before the arrow and at the end.
    const QList<QByteArray> before = bytesOf(doc).split('\n');

    markers[1].left = 240;
    markers[1].top = 120;
    layout::saveLayout(markers, doc);
    const QList<QByteArray> after = bytesOf(doc).split('\n');

    // Must come before the loop: QCOMPARE leaves the test when the sizes differ, so indexing both
    // lists by the same i stays in range. It also shows that the second save added no line.
    QCOMPARE(after.size(), before.size());
    QList<QByteArray> changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            changed << before[i] + " -> " + after[i];
    }
    // The list is in parentheses because the commas inside its braces would otherwise be read as
    // separating the macro's arguments.
    QCOMPARE(changed, (QList<QByteArray>{"Left=65\r -> Left=240\r", "Top=10\r -> Top=120\r"}));
}

void TestIniDocument::write_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    // A key that is present is rewritten where it stands.
    QTest::newRow("update in place")
        << crlfLines({"[sys]", "count=3", "[PC1]", "Left=10", "Top=10"}) << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("99")
        << crlfLines({"[sys]", "count=3", "[PC1]", "Left=99", "Top=10"});
    // Only the value changes: the key keeps its spelling and the blanks before
    // its value; blanks after the old value go with it.
    QTest::newRow("update keeps the key as written")
        << QByteArray("[PC1]\r\n \tleft \t= \t10 \t\r\nTop=10\r\n") << QByteArray("pc1")
        << QByteArray("Left") << QByteArray("99") << QByteArray("[PC1]\r\n \tleft \t= \t99\r\nTop=10\r\n");
    // Section and key are found whatever the case of their ASCII letters, and the file's own
    // spelling, [pc1] and CAPTION, stays; only the value is replaced.
    QTest::newRow("update in section and key of other case")
        << crlfLines({"[SYS]", "COUNT=3", "[pc1]", "CAPTION=PC1"}) << QByteArray("PC1")
        << QByteArray("Caption") << QByteArray("Desk")
        << crlfLines({"[SYS]", "COUNT=3", "[pc1]", "CAPTION=Desk"});
    // The blanks between "=" and the value are kept even when no value follows: the new value goes
    // after " \t", at the end of the line, and not right after "=".
    QTest::newRow("update of an empty value after blanks")
        << QByteArray("[PC1]\r\nLeft = \t\r\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("7") << QByteArray("[PC1]\r\nLeft = \t7\r\n");
    // The key ends at the first "=", so the old value is "a=b" as a whole. Cutting at the last one
    // would leave "Caption=a=c".
    QTest::newRow("update of a key line with \"=\" in its value")
        << QByteArray("[PC1]\r\nCaption=a=b\r\n") << QByteArray("PC1") << QByteArray("caption")
        << QByteArray("c") << QByteArray("[PC1]\r\nCaption=c\r\n");
    QTest::newRow("update keeps LF")
        << QByteArray("[PC1]\nLeft=10\nTop=10\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("99") << QByteArray("[PC1]\nLeft=99\nTop=10\n");
    // A CR without an LF ends a line too. If it did not, "10\rTop=10" would be the value of Left
    // and the update would swallow the Top line.
    QTest::newRow("update keeps lone CR among mixed ends")
        << QByteArray("[PC1]\nLeft=10\rTop=10\r\nWidth=50\n") << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("99") << QByteArray("[PC1]\nLeft=99\rTop=10\r\nWidth=50\n");
    // An update leaves the end of its line alone, so a last line without an end stays without one.
    // Adding a key after such a line is different, as the rows further down show.
    QTest::newRow("update of last line without end")
        << QByteArray("[PC1]\r\nLeft=10") << QByteArray("PC1") << QByteArray("Left") << QByteArray("99")
        << QByteArray("[PC1]\r\nLeft=99");
    // The quotes count as part of the old value and go with it, as does the blank after the
    // closing quote. The quoted Top line is not written to and keeps its quotes.
    QTest::newRow("update of a quoted value writes it plain")
        << QByteArray("[PC1]\r\nLeft = \"65\" \r\nTop=\"10\"\r\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("99") << QByteArray("[PC1]\r\nLeft = 99\r\nTop=\"10\"\r\n");
    // The "=" stays, so the key is still present with an empty value. The test then reads it back
    // and must get "" and not the fallback.
    QTest::newRow("update with an empty value")
        << QByteArray("[PC1]\r\nCaption=PC1\r\n") << QByteArray("PC1") << QByteArray("Caption")
        << QByteArray() << QByteArray("[PC1]\r\nCaption=\r\n");

    // A missing key goes right after the section's last key line.
    QTest::newRow("key added before next section")
        << crlfLines({"[PC1]", "Left=10", "[PC2]", "Left=65"}) << QByteArray("PC1") << QByteArray("Top")
        << QByteArray("10") << crlfLines({"[PC1]", "Left=10", "Top=10", "[PC2]", "Left=65"});
    // Blank lines and comments at the end of a section are no key lines, so they stay below the
    // new key, still just before the next header.
    QTest::newRow("key added before blank lines and comments")
        << crlfLines({"[PC1]", "Left=10", "", "; note", "# note", "[PC2]"}) << QByteArray("PC1")
        << QByteArray("Top") << QByteArray("10")
        << crlfLines({"[PC1]", "Left=10", "Top=10", "", "; note", "# note", "[PC2]"});
    // Top must land after Left=10 because nothing below it is a key line: "=5" has an empty key, "
    // ;Top=1" and "#x" are comments once trimmed, and "[unclosed=2" starts with a bracket. The
    // commented Top must not be taken for the key and updated either.
    QTest::newRow("key added after last key, not after lines that are no keys")
        << crlfLines({"[PC1]", "junk", "Left=10", "", "=5", " ;Top=1", "#x", "[unclosed=2"})
        << QByteArray("PC1") << QByteArray("Top") << QByteArray("10")
        << crlfLines({"[PC1]", "junk", "Left=10", "Top=10", "", "=5", " ;Top=1", "#x", "[unclosed=2"});
    // "Note" is a key line although it has no value, so the new key goes below it; "=5" is none,
    // so the new key goes above that.
    QTest::newRow("key added after a key line without =")
        << crlfLines({"[PC1]", "Left=10", "Note", "=5"}) << QByteArray("PC1") << QByteArray("Top")
        << QByteArray("10") << crlfLines({"[PC1]", "Left=10", "Note", "Top=10", "=5"});

    // A line without "=" is its key without a value, as the profile reader
    // reads it: the first such line is the one updated, an "=" after its
    // key; blanks after the key go.
    QTest::newRow("update of a key line without =")
        << crlfLines({"[PC1]", "Left", "Left=65"}) << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("7") << crlfLines({"[PC1]", "Left=7", "Left=65"});
    // The blanks before the key stay and those after it are dropped, so "=" stands directly after
    // the key: " \vleft \t" becomes " \vleft=7".
    QTest::newRow("update of a key line without =, blanks around it")
        << crlfLines({"[PC1]", " \vleft \t"}) << QByteArray("PC1") << QByteArray("Left") << QByteArray("7")
        << crlfLines({"[PC1]", " \vleft=7"});
    QTest::newRow("update of a last key line without = and without end")
        << QByteArray("[PC1]\r\nLeft") << QByteArray("PC1") << QByteArray("Left") << QByteArray("7")
        << QByteArray("[PC1]\r\nLeft=7");
    // With no key line to follow, the header takes that role, so the new key comes before the
    // section's comment and blank line.
    QTest::newRow("key added after header of a section without keys")
        << crlfLines({"[PC1]", "; note", "", "[PC2]", "Left=65"}) << QByteArray("PC1")
        << QByteArray("Top") << QByteArray("10")
        << crlfLines({"[PC1]", "Top=10", "; note", "", "[PC2]", "Left=65"});
    // The last line first gets a CR LF, or the two would run together as "Left=10Top=10". The
    // added end is CR LF even though the file's own line end is LF.
    QTest::newRow("key added after last key line without end")
        << QByteArray("[PC1]\nLeft=10") << QByteArray("PC1") << QByteArray("Top") << QByteArray("10")
        << QByteArray("[PC1]\nLeft=10\r\nTop=10\r\n");
    QTest::newRow("key added after header without end")
        << QByteArray("[PC1]") << QByteArray("PC1") << QByteArray("Top") << QByteArray("10")
        << QByteArray("[PC1]\r\nTop=10\r\n");
    // The insertion point is after Left=10, which already has its LF, so nothing needs ending
    // there. The comment stays last and still has no line end.
    QTest::newRow("key added after a trailing comment without end stays before it")
        << QByteArray("[PC1]\nLeft=10\n; end") << QByteArray("PC1") << QByteArray("Top")
        << QByteArray("10") << QByteArray("[PC1]\nLeft=10\nTop=10\r\n; end");

    // The mark is not part of the header's name. Were it counted, [sys] would not be found and a
    // second [sys] would be added at the end.
    QTest::newRow("byte-order mark kept, its section updated")
        << QByteArray("\xEF\xBB\xBF[sys]\r\ncount=3\r\n") << QByteArray("sys") << QByteArray("count")
        << QByteArray("1") << QByteArray("\xEF\xBB\xBF[sys]\r\ncount=1\r\n");

    // A missing section goes at the end of the text.
    QTest::newRow("first write to empty text")
        << QByteArray() << QByteArray("sys") << QByteArray("count") << QByteArray("3")
        << QByteArray("[sys]\r\ncount=3\r\n");
    // The new section goes below all of the text, so the closing comment is now followed by the
    // new header.
    QTest::newRow("section added at end")
        << crlfLines({"[sys]", "count=3", "", "; end"}) << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("10") << crlfLines({"[sys]", "count=3", "", "; end", "[PC1]", "Left=10"});
    QTest::newRow("section added after last line without end")
        << QByteArray("[sys]\ncount=3") << QByteArray("PC1") << QByteArray("Left") << QByteArray("10")
        << QByteArray("[sys]\ncount=3\r\n[PC1]\r\nLeft=10\r\n");
    QTest::newRow("section added after text without sections")
        << QByteArray("; only a comment") << QByteArray("sys") << QByteArray("count") << QByteArray("3")
        << QByteArray("; only a comment\r\n[sys]\r\ncount=3\r\n");
    // A lone CR already ends the last line, so no CR LF is put before the new header. Compare the
    // rows above, where the last line has no end and gets one.
    QTest::newRow("section added after a lone CR")
        << QByteArray("[sys]\rcount=3\r") << QByteArray("PC1") << QByteArray("Left") << QByteArray("10")
        << QByteArray("[sys]\rcount=3\r[PC1]\r\nLeft=10\r\n");
    // Lines above the first header are in no section, so Left=1 is neither updated nor taken as
    // part of PC1, and the section is added.
    QTest::newRow("keys before the first section belong to none")
        << crlfLines({"Left=1", "[sys]", "count=3"}) << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("10") << crlfLines({"Left=1", "[sys]", "count=3", "[PC1]", "Left=10"});
    // "[PC2" is only a line inside PC1, and the Left=65 below it belongs to PC1 as well. A write
    // to PC2 therefore adds a real section and leaves both lines alone.
    QTest::newRow("unclosed bracket opens no section")
        << crlfLines({"[PC1]", "Left=10", "[PC2", "Left=65"}) << QByteArray("PC2") << QByteArray("Left")
        << QByteArray("1") << crlfLines({"[PC1]", "Left=10", "[PC2", "Left=65", "[PC2]", "Left=1"});
    // The name is what stands between "[" and the first "]", trimmed; text after the bracket is
    // ignored. The header line itself must come through byte for byte.
    QTest::newRow("section header with blanks and trailing text")
        << QByteArray(" \t[ PC1 \t]junk\r\nLeft=10\r\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("99") << QByteArray(" \t[ PC1 \t]junk\r\nLeft=99\r\n");

    // Every blank the profile reader trims, where it trims it: the line the
    // profile reader reads is the one updated, never a second section or key.
    for (const auto &[name, blank] : Blanks) {
        // "~" stands for the blank under test and every one is replaced, so the rows' own text
        // must not contain it. Capturing the structured binding in the lambda needs C++20.
        const auto withBlank = [&](const char *text) { return QByteArray(text).replace('~', blank); };
        QTest::newRow(qPrintable(name + ": before [ and inside [ ]"))
            << withBlank("~[~PC1~]~\r\nLeft=10\r\n") << QByteArray("PC1") << QByteArray("Left")
            << QByteArray("99") << withBlank("~[~PC1~]~\r\nLeft=99\r\n");
        // Of the four blanks only the last goes: those before the key, after the key and before
        // the value are kept as written, and the one after the old value is dropped with it.
        QTest::newRow(qPrintable(name + ": around key and value"))
            << withBlank("[sys]\r\n~count~=~3~\r\n") << QByteArray("sys") << QByteArray("count")
            << QByteArray("4") << withBlank("[sys]\r\n~count~=~4\r\n");
        // A line holding only a blank trims to nothing and is no key line, so the new key goes
        // above it.
        QTest::newRow(qPrintable(name + ": alone on a line between keys"))
            << withBlank("[PC1]\r\nLeft=10\r\n~\r\n") << QByteArray("PC1") << QByteArray("Top")
            << QByteArray("5") << withBlank("[PC1]\r\nLeft=10\r\nTop=5\r\n~\r\n");
    }
    // Ctrl-Z is no blank: a header after it is no header, a key after it another key.
    QTest::newRow("Ctrl-Z before [ opens no section")
        << QByteArray("\x1A[PC1]\r\nLeft=10\r\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("99") << QByteArray("\x1A[PC1]\r\nLeft=10\r\n[PC1]\r\nLeft=99\r\n");

    // The first of repeated sections and keys is the one written.
    QTest::newRow("repeated section: first updated")
        << crlfLines({"[PC1]", "Left=1", "[PC2]", "[pc1]", "Left=2"}) << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("9")
        << crlfLines({"[PC1]", "Left=9", "[PC2]", "[pc1]", "Left=2"});
    // Repeated sections are not joined: the Top in the second [PC1] is not seen, and the write
    // adds a Top to the first.
    QTest::newRow("repeated section: key added to first")
        << crlfLines({"[PC1]", "Left=1", "[PC1]", "Top=2"}) << QByteArray("PC1") << QByteArray("Top")
        << QByteArray("9") << crlfLines({"[PC1]", "Left=1", "Top=9", "[PC1]", "Top=2"});
    QTest::newRow("repeated section: key added after last key of first at end")
        << crlfLines({"[PC1]", "Left=1", "", "[PC1]", "Top=2"}) << QByteArray("PC1")
        << QByteArray("Width") << QByteArray("9")
        << crlfLines({"[PC1]", "Left=1", "Width=9", "", "[PC1]", "Top=2"});
    // The later LEFT=2 is left as it is. It does no harm to reading, which also stops at the first
    // match, so the written 9 is what comes back.
    QTest::newRow("repeated key: first updated")
        << crlfLines({"[PC1]", "Left=1", "LEFT=2"}) << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("9") << crlfLines({"[PC1]", "Left=9", "LEFT=2"});
    // The repeat is hidden from reads of Left but is still a key line, so it marks the place after
    // which the new key goes.
    QTest::newRow("repeated key: new key after the repeat")
        << crlfLines({"[PC1]", "Left=1", "LEFT=2", ";"}) << QByteArray("PC1") << QByteArray("Top")
        << QByteArray("9") << crlfLines({"[PC1]", "Left=1", "LEFT=2", "Top=9", ";"});

    // Bytes that are not text pass through untouched.
    const QByteArray junk = garbage();
    // Garbage stands before the first section, between header and key, as a value, and after a
    // lone CR at the end without a line end. Only the two digits of Left may differ.
    QTest::newRow("garbage around an update")
        << junk + "\r\n[PC1]\r\n" + junk + "\nLeft=10\r\nx=" + junk + "\r" + junk
        << QByteArray("PC1") << QByteArray("Left") << QByteArray("99")
        << junk + "\r\n[PC1]\r\n" + junk + "\nLeft=99\r\nx=" + junk + "\r" + junk;
    // The lengths keep the NUL inside the literals: 12 bytes of input, 2 of the section name, 16
    // of the expected text before the value. The section name must be compared by its length, not
    // up to its NUL.
    QTest::newRow("garbage section and value")
        << QByteArray("[\xFF\x00]\nLeft=1\n", 12) << QByteArray("\xFF\x00", 2) << QByteArray("Top")
        << junk << QByteArray("[\xFF\x00]\nLeft=1\nTop=", 16) + junk + "\r\n";
}

void TestIniDocument::write()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    IniDocument doc(view(input));
    doc.writeString(view(section), view(key), view(value));
    QCOMPARE(bytesOf(doc), expected);
    // This holds only for values that reading gives back unchanged: no blanks at the ends, no
    // matching pair of quotes around them, no line ends, and no more than 2047 bytes. A row with
    // any other value needs its own expected reading.
    QCOMPARE(QByteArray::fromStdString(doc.readString(view(section), view(key), view(Fallback))), value);
    // What was written reads the same from the bytes.
    const IniDocument reread(view(expected));
    // Parses the expected bytes afresh, so the result cannot depend on anything the first document
    // remembered from the write.
    QCOMPARE(QByteArray::fromStdString(reread.readString(view(section), view(key), view(Fallback))), value);
}

void TestIniDocument::read_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    // The sample carries decoys as well as keys: a Left above the first section that no read may
    // return, a key with an empty value, and a Top that is commented out and so counts as missing.
    const QByteArray file = crlfLines({"; layout", "Left=-1", "[sys]", "count=3", "",
                                       "[PC1]", "Caption=PC1", "Left=10", "Empty=", "; Top=5"});
    QTest::newRow("plain") << file << QByteArray("PC1") << QByteArray("Left") << QByteArray("10");
    QTest::newRow("other case") << file << QByteArray("pc1") << QByteArray("LEFT") << QByteArray("10");
    QTest::newRow("other case in file")
        << crlfLines({"[SYS]", "COUNT=3"}) << QByteArray("Sys") << QByteArray("Count") << QByteArray("3");
    // An empty value is still a value: the result is "" and not the fallback.
    QTest::newRow("empty value") << file << QByteArray("PC1") << QByteArray("Empty") << QByteArray();
    QTest::newRow("missing key") << file << QByteArray("PC1") << QByteArray("Top") << Fallback;
    QTest::newRow("missing section") << file << QByteArray("PC2") << QByteArray("Left") << Fallback;
    // An empty section name does not mean the lines above the first header; those cannot be
    // reached by any name.
    QTest::newRow("key before the first section") << file << QByteArray() << QByteArray("Left") << Fallback;
    QTest::newRow("empty text") << QByteArray() << QByteArray("sys") << QByteArray("count") << Fallback;
    // C3 89 and C3 A9 are the capital and small form of one accented letter in UTF-8. Only ASCII
    // letters are matched without regard to case, so the names differ and the section is not
    // found.
    QTest::newRow("only non-ASCII letters fold by byte")
        << QByteArray("[\xC3\x89]\r\nx=1\r\n") << QByteArray("\xC3\xA9") << QByteArray("x") << Fallback;
    QTest::newRow("non-ASCII names") << QByteArray("[\xE9\x9B\xBB\xE8\x85\xA6]\r\n\xE5\x90\x8D=\xE5\x80\xBC\r\n")
                                     << QByteArray("\xE9\x9B\xBB\xE8\x85\xA6") << QByteArray("\xE5\x90\x8D")
                                     << QByteArray("\xE5\x80\xBC");

    QTest::newRow("blanks and tabs")
        << QByteArray("\t [\t PC1 ] \r\n \t Left \t=\t 10 \t \r\n") << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("10");
    QTest::newRow("inner blanks kept")
        << crlfLines({"[PC1]", "Caption = PC 1  2 "}) << QByteArray("PC1") << QByteArray("Caption")
        << QByteArray("PC 1  2");
    for (const auto &[name, blank] : Blanks) {
        const auto withBlank = [&](const char *text) { return QByteArray(text).replace('~', blank); };
        QTest::newRow(qPrintable(name + " around the value"))
            << withBlank("[PC1]\r\nLeft=~65~\r\n") << QByteArray("PC1") << QByteArray("Left") << QByteArray("65");
        QTest::newRow(qPrintable(name + " around the key"))
            << withBlank("[PC1]\r\n~Left~=65\r\n") << QByteArray("PC1") << QByteArray("Left") << QByteArray("65");
        QTest::newRow(qPrintable(name + " before [ and inside [ ]"))
            << withBlank("~[~PC1~]~\r\nLeft=65\r\n") << QByteArray("PC1") << QByteArray("Left")
            << QByteArray("65");
        QTest::newRow(qPrintable(name + " inside a value"))
            << withBlank("[PC1]\r\nCaption=PC~1\r\n") << QByteArray("PC1") << QByteArray("Caption")
            << withBlank("PC~1");
    }
    // The 0x1A stays at the end of the value because it is not trimmed.
    QTest::newRow("Ctrl-Z is no blank")
        << QByteArray("[PC1]\r\nLeft=65\x1A\r\n\x1ATop=7\r\n") << QByteArray("PC1") << QByteArray("Left")
        << QByteArray("65\x1A");
    QTest::newRow("Ctrl-Z before [ opens no section")
        << QByteArray("\x1A[PC1]\r\nLeft=65\r\n") << QByteArray("PC1") << QByteArray("Left") << Fallback;
    // Bytes 1C to 1F are not trimmed, so they become part of the key's name and no key called
    // plain Left exists.
    QTest::newRow("other control characters are no blanks")
        << QByteArray("[PC1]\r\n\x1C\x1D\x1E\x1FLeft=65\r\n") << QByteArray("PC1") << QByteArray("Left")
        << Fallback;

    // A line without "=" is a key without a value: it reads as missing, and
    // as the first of its key it hides the later line.
    QTest::newRow("key line without =, then with")
        << crlfLines({"[PC1]", "Left", "Left=65"}) << QByteArray("PC1") << QByteArray("Left") << Fallback;
    // The blanks, the vertical tab included, are trimmed before the names are compared, so this
    // line is the first Left and hides the 65 below it.
    QTest::newRow("key line without =, blanks around it")
        << crlfLines({"[PC1]", "\t Left \v", "Left=65"}) << QByteArray("PC1") << QByteArray("Left") << Fallback;
    QTest::newRow("another key without = passed over")
        << crlfLines({"[PC1]", "Top", "Left=65"}) << QByteArray("PC1") << QByteArray("Left") << QByteArray("65");
    // One matching pair of quotes around the trimmed value comes off, as
    // Windows' profile reader takes it off; any other quote stays.
    const auto quoted = [](const char *line) { return crlfLines({"[PC1]", line}); };
    QTest::newRow("double quotes") << quoted("Caption=\"PC1\"") << QByteArray("PC1") << QByteArray("Caption")
                                   << QByteArray("PC1");
    QTest::newRow("single quotes") << quoted("Caption='PC1'") << QByteArray("PC1") << QByteArray("Caption")
                                   << QByteArray("PC1");
    // Shows the order of the steps: first the blanks outside the quotes are trimmed, then the
    // quotes come off, and nothing is trimmed after that, so the blanks inside survive.
    QTest::newRow("quotes after blanks, blanks inside kept")
        << quoted(" Caption = \t\" P C \" \t") << QByteArray("PC1") << QByteArray("Caption") << QByteArray(" P C ");
    QTest::newRow("empty quotes") << quoted("Caption=\"\"") << QByteArray("PC1") << QByteArray("Caption")
                                  << QByteArray();
    // Taking quotes off is done once, not repeated: \"\"PC1\"\" with two quotes on each side keeps
    // one on each side.
    QTest::newRow("one pair only") << quoted("Caption=\"\"PC1\"\"") << QByteArray("PC1") << QByteArray("Caption")
                                   << QByteArray("\"PC1\"");
    // The single character is both first and last and so matches itself; a pair needs a value of
    // at least two characters.
    QTest::newRow("a lone quote stays") << quoted("Caption=\"") << QByteArray("PC1") << QByteArray("Caption")
                                        << QByteArray("\"");
    QTest::newRow("an unclosed quote stays") << quoted("Caption=\"PC1") << QByteArray("PC1")
                                             << QByteArray("Caption") << QByteArray("\"PC1");
    QTest::newRow("unmatched quotes stay") << quoted("Caption=\"PC1'") << QByteArray("PC1")
                                           << QByteArray("Caption") << QByteArray("\"PC1'");
    QTest::newRow("quotes inside stay") << quoted("Caption=P\"C\"1") << QByteArray("PC1")
                                        << QByteArray("Caption") << QByteArray("P\"C\"1");
    // Quotes come off values only. The key here is named with its quotes, so a search for plain
    // Caption does not find it.
    QTest::newRow("a quoted key is no key") << quoted("\"Caption\"=PC1") << QByteArray("PC1")
                                            << QByteArray("Caption") << Fallback;
    // The file holds a backslash followed by n, and a backslash at the end of the line. Both are
    // ordinary characters: the value is not unescaped, and the line is not continued.
    QTest::newRow("no escapes") << crlfLines({"[PC1]", "Caption=a\\nb\\"}) << QByteArray("PC1")
                                << QByteArray("Caption") << QByteArray("a\\nb\\");
    QTest::newRow("value after the first =")
        << crlfLines({"[PC1]", "Caption=a=b"}) << QByteArray("PC1") << QByteArray("Caption")
        << QByteArray("a=b");
    // Asks for the comment's own text as a key name. A line that starts with ";" is no key line,
    // so even the exact name finds nothing.
    QTest::newRow("comment ;") << file << QByteArray("PC1") << QByteArray("; Top") << Fallback;
    QTest::newRow("comment # after blanks")
        << crlfLines({"[PC1]", "  #Left=1"}) << QByteArray("PC1") << QByteArray("#Left") << Fallback;
    QTest::newRow("empty key is no key")
        << crlfLines({"[PC1]", "=5", " \t=6"}) << QByteArray("PC1") << QByteArray() << Fallback;
    QTest::newRow("garbage value") << QByteArray("[PC1]\nx=") + garbage() + "\n" << QByteArray("PC1")
                                   << QByteArray("x") << garbage();

    // Line ends of every kind separate lines.
    QTest::newRow("LF only") << QByteArray("[sys]\ncount=3\n[PC1]\nLeft=10\n") << QByteArray("PC1")
                             << QByteArray("Left") << QByteArray("10");
    QTest::newRow("CR only") << QByteArray("[sys]\rcount=3\r[PC1]\rLeft=10") << QByteArray("PC1")
                             << QByteArray("Left") << QByteArray("10");
    // LF followed by CR is two line ends with an empty line between them, unlike CR LF, which is
    // one.
    QTest::newRow("mixed") << QByteArray("[sys]\r\ncount=3\n\r[PC1]\rLeft=10\r\n") << QByteArray("sys")
                           << QByteArray("count") << QByteArray("3");
    // Long lines (the search passes over them in large steps): headers after
    // them are found whatever the line ends, and one kind of end is not
    // taken for the other.
    const QByteArray lengthy(40, 'n');
    QTest::newRow("long lines, LF only")
        << "[a]\nText=" + lengthy + "\n[PC1]\nNote=" + lengthy + "\nLeft=10\n" << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("10");
    QTest::newRow("long lines, CR only")
        << "[a]\rText=" + lengthy + "\r[PC1]\rNote=" + lengthy + "\rLeft=10" << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("10");
    // The first CR ends the Text line, and the long line after it runs to the LF. In the last
    // section "[x]" comes after 40 letters and so opens nothing: Left still belongs to PC1.
    QTest::newRow("long lines, CR then LF far on")
        << "[a]\rText=" + lengthy + "\r" + lengthy + "\n[PC1]\r" + lengthy + "[x]\nLeft=10" << QByteArray("PC1")
        << QByteArray("Left") << QByteArray("10");
    // The search for the closing bracket must stop at the line's end. Otherwise the "]" of [PC1]
    // would close the long line's bracket and the real header would be lost.
    QTest::newRow("long unclosed header line")
        << "[" + lengthy + "\n[PC1]\nLeft=10" << QByteArray("PC1") << QByteArray("Left") << QByteArray("10");
    QTest::newRow("last line without end") << QByteArray("[PC1]\r\nLeft=10") << QByteArray("PC1")
                                           << QByteArray("Left") << QByteArray("10");
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[sys]\r\ncount=3\r\n") << QByteArray("sys") << QByteArray("count")
        << QByteArray("3");

    // An unclosed "[" opens no section: the lines below stay in the one above.
    const QByteArray unclosed = crlfLines({"[PC1]", "Left=10", "[PC2", "Top=20"});
    QTest::newRow("unclosed: no section") << unclosed << QByteArray("PC2") << QByteArray("Top") << Fallback;
    QTest::newRow("unclosed: lines stay above")
        << unclosed << QByteArray("PC1") << QByteArray("Top") << QByteArray("20");
    // A line that starts with "[" is never a key line, not even when it has an "=" and no closing
    // bracket.
    QTest::newRow("unclosed: no key either")
        << crlfLines({"[PC1]", "[a=b"}) << QByteArray("PC1") << QByteArray("[a") << Fallback;
    // "[ ]" trims to an empty name, which is a section like any other and is found by asking for
    // "".
    QTest::newRow("empty section name") << crlfLines({"[ ]", "x=1"}) << QByteArray() << QByteArray("x")
                                        << QByteArray("1");

    // The first of repeated sections and keys counts.
    const QByteArray repeated = crlfLines({"[PC1]", "Left=1", "left=2", "[PC2]", "Left=3", "[pc1]",
                                           "Left=4", "Top=5"});
    QTest::newRow("repeated key") << repeated << QByteArray("PC1") << QByteArray("Left") << QByteArray("1");
    QTest::newRow("key only in repeated section")
        << repeated << QByteArray("PC1") << QByteArray("Top") << Fallback;
    // The search for a section passes over the repeated [pc1] and goes on to the sections after
    // it.
    QTest::newRow("section after a repeat")
        << repeated + crlfLines({"[PC3]", "Left=6"}) << QByteArray("PC3") << QByteArray("Left")
        << QByteArray("6");
    // "=1" has no key and is skipped; the empty Left is then the first of its name, so it gives ""
    // and hides Left=2.
    QTest::newRow("repeated empty key line") << crlfLines({"[PC1]", "=1", "Left=", "Left=2"})
                                             << QByteArray("PC1") << QByteArray("Left") << QByteArray();
}

void TestIniDocument::read()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);

    const IniDocument doc(view(input));
    QCOMPARE(QByteArray::fromStdString(doc.readString(view(section), view(key), view(Fallback))), expected);
}

void TestIniDocument::readLongValue_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    QByteArray full;
    // A repeating alphabet instead of one letter, so that a value that begins one byte too early
    // or too late does not compare equal.
    for (int i = 0; i < 5000; ++i)
        full.append(char('a' + i % 26));
    QTest::newRow("2047 bytes") << full.left(2047) << full.left(2047);
    QTest::newRow("2048 bytes") << full.left(2048) << full.left(2047);
    QTest::newRow("5000 bytes") << full << full.left(2047);
    // A byte format: the cut may fall inside a multi-byte character.
    const QByteArray wide = QByteArray("\xE9\x9B\xBB").repeated(1000);
    // 2047 is 682 characters of three bytes and one byte more, so the expected value ends with the
    // first byte of the 683rd character.
    QTest::newRow("cut inside a character") << wide << wide.left(2047);
    // Cutting first would leave only blanks and an empty value; trimming first gives the ten
    // letters.
    QTest::newRow("blanks trimmed before the cut")
        << QByteArray(3000, ' ') + full.left(10) << full.left(10);
    // Were the cut made first, the closing quote would be gone, the opening one would stay, and
    // only 2046 letters would follow it.
    QTest::newRow("quotes taken off before the cut") << "\"" + full + "\"" << full.left(2047);
    // With its quotes the value is 2049 bytes long, yet all 2047 inside come back: the limit
    // counts what is left after the quotes are removed.
    QTest::newRow("2047 bytes in quotes") << "'" + full.left(2047) + "'" << full.left(2047);
}

void TestIniDocument::readLongValue()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    IniDocument doc(view("[PC1]\r\nCaption=" + value + "\r\n"));
    QCOMPARE(QByteArray::fromStdString(doc.readString("PC1", "Caption", "")), expected);

    // Writing the same key replaces the whole long value; blanks before it stay.
    doc.writeString("PC1", "Caption", "PC1");
    // Only spaces are counted because no row starts its value with another blank. A row that did
    // would need this loop to know of it.
    qsizetype blanks = 0;
    while (blanks < value.size() && value[blanks] == ' ')
        ++blanks;
    // The limit applies to reading, not to the text held: all of a 5000-byte value must go, and a
    // tail left behind by the write would show here.
    QCOMPARE(bytesOf(doc), "[PC1]\r\nCaption=" + QByteArray(blanks, ' ') + "PC1\r\n");
}

void TestIniDocument::readInteger_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    // The same number is written out in readInteger() as the default passed to the document, so
    // the two must be changed together. No row holds it as a value.
    constexpr int fallback = -7;
    QTest::newRow("decimal") << QByteArray("Left=65") << 65;
    QTest::newRow("blanks around") << QByteArray("Left = \t 65 \t") << 65;
    QTest::newRow("vertical tab and form feed around") << QByteArray("Left=\v\f65\f\v") << 65;
    QTest::newRow("Ctrl-Z after") << QByteArray("Left=65\x1A") << fallback;
    QTest::newRow("no =, then a value") << QByteArray("Left\r\nLeft=65") << fallback;
    QTest::newRow("negative") << QByteArray("Left=-10") << -10;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // have the column's type, int.
    QTest::newRow("lowest") << QByteArray("Left=-2147483648") << -2147483647 - 1;
    // "0x", "$" and a bare "x" all mark hexadecimal: 20 is then 2 * 16 = 32.
    QTest::newRow("0x") << QByteArray("Left=0x20") << 32;
    QTest::newRow("$") << QByteArray("Left=$20") << 32;
    QTest::newRow("x") << QByteArray("Left=x20") << 32;
    // Octal reading would give 8.
    QTest::newRow("leading zero is decimal") << QByteArray("Left=010") << 10;
    // The whole value must be a number. The leading 12 is not used on its own; the caller gets the
    // default.
    QTest::newRow("unit") << QByteArray("Left=12px") << fallback;
    QTest::newRow("fraction") << QByteArray("Left=1.5") << fallback;
    QTest::newRow("letters") << QByteArray("Left=abc") << fallback;
    QTest::newRow("empty value") << QByteArray("Left=") << fallback;
    // One more than the largest int. The result is the default, neither wrapped nor held at the
    // limit.
    QTest::newRow("too large") << QByteArray("Left=2147483648") << fallback;
    QTest::newRow("missing key") << QByteArray("Top=5") << fallback;
    QTest::newRow("quoted") << QByteArray("Left=\"65\"") << 65;
    QTest::newRow("quoted hexadecimal") << QByteArray("Left='0x20'") << 32;
    // The string read keeps the blank inside the quotes; it is the conversion to a number that
    // passes over it.
    QTest::newRow("blanks inside quotes") << QByteArray("Left=\" 65\"") << 65;
    // Without its partner the quote stays in the value, which then is no number.
    QTest::newRow("unclosed quote") << QByteArray("Left=\"65") << fallback;
    // The value is 2047 zeros and a 5. Integers are read from the value after its cut, so the 5 is
    // gone and the result is 0; without the cut it would be 5.
    QTest::newRow("digits past the cut")
        << QByteArray("Left=") + QByteArray(2047, '0') + "5" << 0;
}

void TestIniDocument::readInteger()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);

    // A row may hold more than one line, as "no =, then a value" does; all of them fall into
    // [PC1].
    const IniDocument doc(view("[PC1]\r\n" + line + "\r\n"));
    QCOMPARE(doc.readInteger("PC1", "Left", -7), expected);
}

void TestIniDocument::parseKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("CR LF") << crlfLines({"[sys]", "count=3"});
    // Runs of CR, LF and CR LF in several orders: each must come back as it was, with no end
    // turned into another and no empty line dropped.
    QTest::newRow("mixed ends") << QByteArray("\r\n\n\r\r\r\n\n[a]\rb=c\n\r\nd = e\r");
    QTest::newRow("no final end") << QByteArray("[sys]\r\ncount=3");
    QTest::newRow("blank lines only") << QByteArray(" \t\r\n\t\n  ");
    // Repeated keys and sections, an unclosed header and a line with an empty key are passed over
    // by reads, but must still be kept in the text.
    QTest::newRow("repeats and comments")
        << crlfLines({"x=1", "[a]", "k=1", "K=2", ";c", "[A]", "k=3", "[b", "=4"});
    QTest::newRow("garbage") << garbage() + "\n[" + garbage() + "]\r" + garbage() + "=" + garbage();
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[sys]\r\ncount=3\r\n");
}

void TestIniDocument::parseKeepsBytes()
{
    QFETCH(QByteArray, input);
    // Nothing is written or read between parsing and taking the bytes, so this tests parsing and
    // output alone.
    QCOMPARE(bytesOf(IniDocument(view(input))), input);
}

void TestIniDocument::utf16_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::newRow("UTF-16 LE (Notepad's Unicode)") << QByteArray("LE");
    QTest::newRow("UTF-16 BE") << QByteArray("BE");
}

// A file that starts with a UTF-16 mark is read in UTF-16 and written back in
// it: names and values come and go as UTF-8, only the changed values and the
// added lines differ, and they are UTF-16 too, CR LF and all.
void TestIniDocument::utf16()
{
    QFETCH(QByteArray, order);
    // The digit 1 is written as \x31 because a hexadecimal escape takes in all the hexadecimal
    // digits that follow it; \x82 and a plain 1 would be read as one escape. The text mixes all
    // three kinds of line end, blanks and both kinds of quotes, and its last line has no end.
    const QByteArray text = "; \xE7\xB6\xB2\xE5\x92\x96\r\n\v[sys]\r\ncount =\v\"3\"\f\r\n[PC1]\r\n"
                            "Caption=\xE5\x8C\x85\xE5\xBB\x82\x31\r\nLeft=10\n[PC2]\rCaption='PC2'";
    IniDocument doc(view(utf16File(unitsOf(text), order)));
    QCOMPARE(doc.encoding(), order == "BE" ? IniDocument::Encoding::Utf16BE : IniDocument::Encoding::Utf16LE);
    // Holds for the UTF-16 file too, since the names and values it hands out are in UTF-8 whatever
    // the file's own encoding.
    QVERIFY(doc.textIsUtf8());
    QCOMPARE(bytesOf(doc), utf16File(unitsOf(text), order)); // read alone, nothing changes
    QCOMPARE(doc.readInteger("sys", "count", -1), 3);
    QCOMPARE(doc.readString("PC1", "Caption", ""), std::string("\xE5\x8C\x85\xE5\xBB\x82\x31")); // 包廂1
    QCOMPARE(doc.readInteger("PC1", "Left", -1), 10);
    QCOMPARE(doc.readString("PC2", "caption", ""), std::string("PC2"));

    // One entry for each kind of change: a quoted value replaced with its quotes and the blank
    // after it, a value before a plain LF, a key added after a last line without an end, and a
    // section that is not there yet.
    doc.write(std::vector<IniDocument::Entry>{{"sys", "count", "4"}, {"PC1", "Left", "240"},
                                              {"PC2", "Top", "5"}, {"PC3", "Caption", "\xE5\xBB\x82"}});
    const QByteArray expected = "; \xE7\xB6\xB2\xE5\x92\x96\r\n\v[sys]\r\ncount =\v4\r\n[PC1]\r\n"
                                "Caption=\xE5\x8C\x85\xE5\xBB\x82\x31\r\nLeft=240\n[PC2]\rCaption='PC2'\r\nTop=5\r\n"
                                "[PC3]\r\nCaption=\xE5\xBB\x82\r\n";
    QCOMPARE(bytesOf(doc), utf16File(unitsOf(expected), order));
    QCOMPARE(doc.readString("PC3", "Caption", ""), std::string("\xE5\xBB\x82"));
    const IniDocument reread(doc.bytes());
    // The encoding is recognised from the mark, so this also shows that the mark was written out
    // at the front.
    QCOMPARE(reread.encoding(), doc.encoding());
    QCOMPARE(reread.readInteger("PC1", "Left", -1), 240);
    QCOMPARE(IniDocument(doc).bytes(), doc.bytes());
}

void TestIniDocument::utf16KeepsEveryUnit_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<bool>("oddByte");
    QTest::newRow("LE") << QByteArray("LE") << false;
    QTest::newRow("BE") << QByteArray("BE") << false;
    QTest::newRow("LE, an odd last byte") << QByteArray("LE") << true;
    QTest::newRow("BE, an odd last byte") << QByteArray("BE") << true;
}

// Units that are no well-formed text, and units whose bytes look like a line
// end or a bracket, are kept as they are, and none of them is taken for one:
// a surrogate without its partner, a pair, NUL, U+0A0D and U+5B5D (bytes
// 0A 0D, 5B 5D); an odd last byte stays last.
void TestIniDocument::utf16KeepsEveryUnit()
{
    QFETCH(QByteArray, order);
    QFETCH(bool, oddByte);
    const std::u16string odd = u"; \xD800x\xDC00 \xD83D\xDE00 \x0000 \x0A0D \x5B5D\xDBFF";
    // Builds the file around a given value, with the odd units both before and after it, so that
    // the same function gives the input and the expected output. The extra byte, when asked for,
    // is appended after the units and is half of none.
    const auto file = [&](const char16_t *left) {
        return utf16File(u"[PC1]\r\n" + odd + u"\r\nLeft=" + left + u"\r\n" + odd, order) + (oddByte ? "\x41" : "");
    };
    IniDocument doc(view(file(u"10")));
    QCOMPARE(bytesOf(doc), file(u"10"));
    QCOMPARE(doc.readInteger("PC1", "Left", -1), 10);
    // The new value is one unit longer than the old, so everything after it moves by two bytes,
    // including the odd last byte.
    doc.writeInteger("PC1", "Left", 240);
    QCOMPARE(bytesOf(doc), file(u"240"));
}

void TestIniDocument::largeUtf16WrittenOutWhole_data()
{
    // Runs on the same four rows, so a row added there is tested here as well.
    utf16KeepsEveryUnit_data();
}

// A file of megabytes, whose units a file of the other byte order hands out
// a megabyte at a time: every unit stays in its place across those runs, and
// the changes, before, between and after them, stand where they belong.
void TestIniDocument::largeUtf16WrittenOutWhole()
{
    QFETCH(QByteArray, order);
    QFETCH(bool, oddByte);
    std::u16string note;
    // Each unit is seven times the last plus three, wrapped to 16 bits, so neighbours differ and a
    // misplaced run shows. CR, LF and "[" are replaced to keep the note one comment line that
    // holds no header: the second unit is 1 * 7 + 3 = 10, an LF, and becomes a dot.
    for (char16_t unit = 1; note.size() < 1'500'000; unit = char16_t(unit * 7 + 3))
        note += (unit == u'\r' || unit == u'\n' || unit == u'[') ? u'.' : unit;
    // Each note is 1,500,000 units, or 3,000,000 bytes. The first value stands before the first
    // note, the second between the two, so a write to both must splice around each long run.
    const auto file = [&](const char16_t *first, const char16_t *second) {
        return utf16File(u"[PC1]\r\nLeft=" + std::u16string(first) + u"\r\n;" + note + u"\r\n[PC2]\r\nLeft="
                             + second + u"\r\n;" + note,
                         order)
            + (oddByte ? "\x41" : "");
    };
    IniDocument doc(view(file(u"10", u"20")));
    QCOMPARE(doc.readInteger("PC2", "Left", -1), 20);
    doc.write(std::vector<IniDocument::Entry>{{"PC1", "Left", "240"}, {"PC2", "Left", "7"}});
    // size() must give the length of the changed text in bytes, with the mark and the odd last
    // byte counted. One value grows by a digit and the other shrinks by one, so the total alone
    // would not show the changes; the next line compares the content.
    QCOMPARE(doc.size(), std::uint64_t(file(u"240", u"7").size()));
    QVERIFY(bytesOf(doc) == file(u"240", u"7"));
}

// Many keys in one section: lookups agree with the file on case, repeats and
// keys added later, and a key keeps the spelling it was first written with.
void TestIniDocument::writesInLargeSection()
{
    QByteArray input = "[big]\r\n";
    for (int i = 0; i < 100; ++i)
        input += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    // KEY7 repeats Key7 in capitals and is the last key line, so added keys must go between it and
    // the comment.
    input += "KEY7=repeat\r\n; end\r\n";
    IniDocument doc(view(input));

    // The first of the two counts: 7, not "repeat".
    QCOMPARE(doc.readString("BIG", "key7", ""), std::string("7"));
    QCOMPARE(doc.readInteger("big", "Key99", -1), 99);
    QCOMPARE(doc.readInteger("big", "Key100", -1), -1);

    doc.writeInteger("big", "kEy7", 700);
    // Each new key becomes the last key line and the next one goes after it, so the fifty stand in
    // the order written.
    for (int i = 100; i < 150; ++i)
        doc.writeInteger("big", "Key" + std::to_string(i), i);
    // Key120 was added by the loop just above, so the lookup must know of keys added since
    // parsing; otherwise a second key120 would appear.
    doc.writeInteger("big", "key120", 1200);

    QByteArray expected = input;
    // Replaces exactly one line: the match is case-sensitive, so KEY7 is left out, and Key77=77
    // does not contain the text searched for.
    expected.replace("Key7=7\r\n", "Key7=700\r\n");
    QByteArray added;
    for (int i = 100; i < 150; ++i)
        added += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    added.replace("Key120=120\r\n", "Key120=1200\r\n");
    expected.replace("; end", added + "; end");
    // Compared as lists of lines, so that a failure names the first line that differs.
    QCOMPARE(bytesOf(doc).split('\n'), expected.split('\n'));
    QCOMPARE(doc.readInteger("big", "KEY120", -1), 1200);
}

// Many keys written or read in one call give what one call per key gives:
// repeats within the call, sections added by it, keys added after a last line
// without a line end.
void TestIniDocument::manyKeysAtOnce()
{
    const QByteArray input = "; top\r\n[PC1]\r\nleft = 1 \r\n[sys]\nCOUNT=2\n[PC2]\r\nTop=5";
    // The entries hit the same key more than once in different case: sys count gets 4 and then 5,
    // New Caption a and then b, PC1 Top an empty value and then 8. The last value must win, in the
    // place and spelling of the first, and New must come before Other.
    const std::vector<IniDocument::Entry> entries{
        {"sys", "count", "4"},   {"New", "Caption", "a"}, {"PC2", "Left", "9"}, {"pc1", "Left", "7"},
        {"new", "caption", "b"}, {"PC1", "Top", ""},      {"NEW", "Left", "3"}, {"sys", "Count", "5"},
        {"Other", "k", "v"},     {"pc2", "top", "6"},     {"PC1", "top", "8"}};
    IniDocument oneByOne(view(input));
    for (const IniDocument::Entry &entry : entries)
        oneByOne.writeString(entry.section, entry.key, entry.value);
    IniDocument atOnce(view(input));
    atOnce.write(entries);
    QCOMPARE(bytesOf(atOnce), bytesOf(oneByOne));
    // The fixed text guards against both ways being wrong alike. Top=5 got a CR LF before Left=9
    // was added below it, while the LF after COUNT=5 is the file's own.
    QCOMPARE(bytesOf(atOnce), QByteArray("; top\r\n[PC1]\r\nleft = 7\r\nTop=8\r\n[sys]\nCOUNT=5\n"
                                         "[PC2]\r\nTop=6\r\nLeft=9\r\n[New]\r\nCaption=b\r\nLeft=3\r\n"
                                         "[Other]\r\nk=v\r\n"));

    const std::vector<IniDocument::Key> keys{{"pc1", "LEFT"}, {"PC2", "Height"}, {"none", "x"},
                                             {"Sys", "count"}, {"new", "caption"}, {"pc1", "top"}};
    const std::vector<std::optional<std::string>> values = atOnce.read(keys);
    // One result for each key, in the order asked; a missing key takes its place as an empty
    // optional and is not left out. The loop below relies on this.
    QCOMPARE(values.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string one = atOnce.readString(keys[i].section, keys[i].key, "<none>");
        QCOMPARE(values[i].value_or("<none>"), one);
    }
    QCOMPARE(values[0], std::optional<std::string>("7"));
    QCOMPARE(values[2], std::optional<std::string>());
}

// The app saves into the document it loaded from, again and again.
void TestIniDocument::repeatedWritesAndReads()
{
    IniDocument doc(view(crlfLines({"; kept", "[sys]", "count=1", "[PC1]", "Left=5"})));
    // The first round adds PC2 to PC20; the later ones find every key and rewrite it, so the text
    // must not gain a line after that.
    for (int round = 0; round < 50; ++round) {
        doc.writeInteger("sys", "count", round);
        for (int n = 1; n <= 20; ++n)
            doc.writeInteger("PC" + std::to_string(n), "Left", round * n);
    }
    QCOMPARE(doc.readInteger("SYS", "count", -1), 49);
    QCOMPARE(doc.readInteger("pc20", "left", -1), 49 * 20);

    // The last round is 49, so count is 49 and each section PCn holds 49 * n, up to 980 for PC20.
    // The comment, [sys] and [PC1] were there from the start and stay in front.
    QByteArray expected = crlfLines({"; kept", "[sys]", "count=49", "[PC1]", "Left=49"});
    for (int n = 2; n <= 20; ++n)
        expected += "[PC" + QByteArray::number(n) + "]\r\nLeft=" + QByteArray::number(49 * n) + "\r\n";
    QCOMPARE(bytesOf(doc), expected);
}

void TestIniDocument::copiesAreIndependent()
{
    IniDocument original(view(crlfLines({"[sys]", "count=3"})));
    IniDocument copy = original;
    // Both kinds of change are made to the copy, a value rewritten and a section added, and
    // neither may show in the original.
    copy.writeInteger("sys", "count", 4);
    copy.writeInteger("PC1", "Left", 10);
    QCOMPARE(bytesOf(original), crlfLines({"[sys]", "count=3"}));
    QCOMPARE(original.readInteger("PC1", "Left", -1), -1);

    // Assigning over a document that already has content must replace it and leave the two
    // separate again: the 20 written to the copy next must not reach the original, which stays at
    // 10.
    original = copy;
    copy.writeInteger("PC1", "Left", 20);
    QCOMPARE(original.readInteger("PC1", "Left", -1), 10);

    // From here on only the new document is used; nothing relies on what the moved-from one still
    // holds.
    IniDocument moved = std::move(copy);
    QCOMPARE(moved.readInteger("PC1", "Left", -1), 20);
    QCOMPARE(bytesOf(moved), crlfLines({"[sys]", "count=4", "[PC1]", "Left=20"}));
}

QTEST_APPLESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
