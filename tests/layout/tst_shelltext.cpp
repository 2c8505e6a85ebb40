// The application title and the standard error box's full-stop rule.
#include "ComponentName.h"
#include "ShellText.h"

#include <QTest>

// Qt Test runs each _data slot first, then the slot of the same name once for each row it added.
class TestShellText : public QObject {
    Q_OBJECT
private slots:
    void title_data();
    void title();
    void errorText_data();
    void errorText();
    void componentName_data();
    void componentName();
};

void TestShellText::title_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("lower case stays") << QByteArray("/opt/x/cafelayout") << QByteArray("cafelayout");
    // A backslash ends a folder as a slash does. The first character keeps its case and the rest
    // goes to lower case.
    QTest::newRow("all capitals") << QByteArray("C:\\TOOLS\\MYTOOL.EXE") << QByteArray("Mytool");
    QTest::newRow("cut before the first dot") << QByteArray("/usr/bin/MY.TOOL.EXE") << QByteArray("My");
    QTest::newRow("first character kept") << QByteArray("/a/xRAY") << QByteArray("xray");
    QTest::newRow("no folder") << QByteArray("Tool") << QByteArray("Tool");
    // The folder has to come off before the dot is looked for, or the cut would fall inside "a.b"
    // and lose the name.
    QTest::newRow("dot in the folder") << QByteArray("/a.b/Cafe") << QByteArray("Cafe");
    // Only the ASCII letters change case; the bytes of the multi-byte characters must come through
    // untouched.
    QTest::newRow("multi-byte name") << QByteArray("/a/網咖ABC") << QByteArray("網咖abc");
}

void TestShellText::title()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, title);
    QCOMPARE(QByteArray::fromStdString(layout::applicationTitle(path.toStdString())), title);
}

void TestShellText::errorText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("letter") << QByteArray("'abc' is not a valid integer value")
                            << QByteArray("'abc' is not a valid integer value.");
    // The rule goes by the last character's code: a full stop is added only above '.' (0x2E). The
    // quote is 0x27, so the text stays as it is, like the other marks down to the space.
    QTest::newRow("quote is below the full stop") << QByteArray("x'") << QByteArray("x'");
    QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("closing parenthesis") << QByteArray("(a)") << QByteArray("(a)");
    QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("hyphen") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("exclamation mark") << QByteArray("a!") << QByteArray("a!");
    QTest::newRow("space") << QByteArray("a ") << QByteArray("a ");
    // The slash, 0x2F, is the first code above the full stop, so this row and the hyphen (0x2D)
    // pin the boundary from both sides.
    QTest::newRow("slash is above") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("digit") << QByteArray("a1") << QByteArray("a1.");
    QTest::newRow("colon") << QByteArray("a:") << QByteArray("a:.");
    QTest::newRow("question mark") << QByteArray("a?") << QByteArray("a?.");
    // The last UTF-8 byte here is 0xA4. Compared as a signed char it would be negative, fall below
    // '.' and get no full stop.
    QTest::newRow("multi-byte character") << QByteArray("錯誤") << QByteArray("錯誤.");
    // There is no last character to look at, so an empty message must stay empty.
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("path") << QByteArray("Unable to write to /x/sys.ini") << QByteArray("Unable to write to /x/sys.ini.");
}

void TestShellText::errorText()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(layout::errorBoxText(message.toStdString())), shown);
}

void TestShellText::componentName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("marker name") << QByteArray("PC1") << QByteArray();
    QTest::newRow("underscore first") << QByteArray("_a9") << QByteArray();
    QTest::newRow("empty is accepted") << QByteArray("") << QByteArray();
    // The message puts two single quotes on each side of the name, not one double quote.
    QTest::newRow("space") << QByteArray("PC 1") << QByteArray("''PC 1'' is not a valid component name");
    QTest::newRow("digit first") << QByteArray("1PC") << QByteArray("''1PC'' is not a valid component name");
    QTest::newRow("non-ASCII") << QByteArray("電腦") << QByteArray("''電腦'' is not a valid component name");
    // The list holds "Image1": names match whatever their case, and the message repeats the name
    // as asked for, not as it is in the list.
    QTest::newRow("taken, other case") << QByteArray("image1") << QByteArray("A component named image1 already exists");
    QTest::newRow("taken") << QByteArray("PC2") << QByteArray("A component named PC2 already exists");
}

void TestShellText::componentName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, error);
    // Both entries differ in case from the names the rows ask for, so an exact comparison would
    // fail both "taken" rows.
    const std::vector<std::string> taken = {"Image1", "pc2"};
    const auto result = layout::componentNameError(name.toStdString(), taken);
    // An accepted name gives no value, which becomes empty text here and equals the rows' default
    // QByteArray.
    QCOMPARE(QByteArray::fromStdString(result.value_or("")), error);
}

QTEST_APPLESS_MAIN(TestShellText)
#include "tst_shelltext.moc"
