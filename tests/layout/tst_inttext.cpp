// The integer text conversion and the count check built on it.
#include "CountCheck.h"
#include "IntText.h"

#include <QTest>

// Test columns travel through QVariant, so addColumn and QFETCH need these types declared as
// metatypes, at global scope and before the first use.
Q_DECLARE_METATYPE(std::optional<std::int32_t>)
Q_DECLARE_METATYPE(layout::CountOutcome)

class TestIntText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: conversion_data fills the table, then conversion runs once for
    // each row. Renaming one of a pair without the other leaves the test without its rows.
    void conversion_data();
    void conversion();
    void decimalRoundTrip_data();
    void decimalRoundTrip();
    void countCheck_data();
    void countCheck();
};

// R() is an empty optional and means the text is refused, which keeps a refusal apart from a real
// zero, R(0).
void TestIntText::conversion_data()
{
    using R = std::optional<std::int32_t>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<R>("expected");

    QTest::newRow("plain") << QByteArray("12") << R(12);
    QTest::newRow("leading spaces") << QByteArray("   12") << R(12);
    QTest::newRow("plus") << QByteArray("+12") << R(12);
    QTest::newRow("minus") << QByteArray("-5") << R(-5);
    // Read as octal, 010 would give 8, so this row pins decimal reading.
    QTest::newRow("leading zero is not octal") << QByteArray("010") << R(10);
    QTest::newRow("many leading zeros") << QByteArray("0000000000000000012") << R(12);
    QTest::newRow("zero") << QByteArray("0") << R(0);
    QTest::newRow("minus zero") << QByteArray("-0") << R(0);
    QTest::newRow("int max") << QByteArray("2147483647") << R(2147483647);
    QTest::newRow("int min") << QByteArray("-2147483648") << R(INT32_MIN);
    // The decimal limits are exact: 2147483647 and -2147483648 convert, and one step further on
    // either side is refused, not wrapped or clamped.
    QTest::newRow("above int max") << QByteArray("2147483648") << R();
    QTest::newRow("below int min") << QByteArray("-2147483649") << R();
    QTest::newRow("far beyond") << QByteArray("99999999999") << R();
    QTest::newRow("dollar hex") << QByteArray("$C") << R(12);
    QTest::newRow("0x hex") << QByteArray("0xC") << R(12);
    QTest::newRow("0X hex") << QByteArray("0X1f") << R(31);
    QTest::newRow("x hex") << QByteArray("x20") << R(32);
    QTest::newRow("X hex") << QByteArray("X20") << R(32);
    QTest::newRow("hex after spaces") << QByteArray("  $20") << R(32);
    // Hex digits give a 32-bit pattern, so the upper half turns negative: $FFFFFFFF is -1 and
    // $80000000 is the lowest int. Decimal text of the same size is refused.
    QTest::newRow("eight hex digits wrap") << QByteArray("$FFFFFFFF") << R(-1);
    QTest::newRow("hex int min") << QByteArray("$80000000") << R(INT32_MIN);
    QTest::newRow("nine hex digits") << QByteArray("$100000000") << R();
    // The limit of eight digits counts from the first nonzero one: ten digits here, but only FF
    // matters, giving 255.
    QTest::newRow("leading zeros are not significant") << QByteArray("$00000000FF") << R(255);
    QTest::newRow("empty") << QByteArray("") << R();
    QTest::newRow("only spaces") << QByteArray("   ") << R();
    QTest::newRow("0x alone") << QByteArray("0x") << R();
    QTest::newRow("dollar alone") << QByteArray("$") << R();
    QTest::newRow("plus alone") << QByteArray("+") << R();
    QTest::newRow("minus alone") << QByteArray("-") << R();
    // A sign goes with decimal digits only. Before either hex prefix it makes the text invalid.
    QTest::newRow("sign before dollar") << QByteArray("+$1") << R();
    QTest::newRow("sign before 0x") << QByteArray("-0x1") << R();
    // Blanks are accepted in front and nowhere else, and only as spaces: a tab in front is refused
    // too.
    QTest::newRow("trailing space") << QByteArray("12 ") << R();
    QTest::newRow("tab before") << QByteArray("\t12") << R();
    QTest::newRow("units") << QByteArray("12px") << R();
    QTest::newRow("decimal point") << QByteArray("1.5") << R();
    QTest::newRow("exponent") << QByteArray("1e3") << R();
    QTest::newRow("letters") << QByteArray("abc") << R();
    QTest::newRow("hex digit in decimal") << QByteArray("1A") << R();
    QTest::newRow("bad hex digit") << QByteArray("$1G") << R();
    QTest::newRow("space inside") << QByteArray("1 2") << R();
    QTest::newRow("double sign") << QByteArray("--1") << R();
    QTest::newRow("0x after zero") << QByteArray("00x1") << R();
    QTest::newRow("full-width digits") << QByteArray("１２") << R();
    // The explicit length 3 keeps the bytes after the NUL, where the one-argument constructor
    // would stop. The literal is split because \02 would be read as a single octal escape.
    QTest::newRow("nul inside") << QByteArray("1\0" "2", 3) << R();
}

void TestIntText::conversion()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<std::int32_t>, expected);
    // The view is built from pointer and size, so the row with a NUL inside arrives with all three
    // bytes.
    QCOMPARE(layout::textToInt(std::string_view(text.constData(), std::size_t(text.size()))), expected);
}

void TestIntText::decimalRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 240 << QByteArray("240");
    QTest::newRow("negative") << -7 << QByteArray("-7");
    // A streamed value must have exactly the column's type, here int. Another integer type would
    // fail when the row is added.
    QTest::newRow("int max") << INT32_MAX << QByteArray("2147483647");
    QTest::newRow("int min") << INT32_MIN << QByteArray("-2147483648");
}

// Each pair is checked in both directions, so the text must be the one form intToText writes: no
// plus and no leading zeros. The lowest int matters because its magnitude, 2147483648, does not
// fit in the type.
void TestIntText::decimalRoundTrip()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(layout::intToText(value)), text);
    QCOMPARE(layout::textToInt(text.toStdString()), std::optional<std::int32_t>(value));
}

// Rows that are not Valid carry 0 as a filler count, which countCheck does not compare.
void TestIntText::countCheck_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<layout::CountOutcome>("outcome");
    QTest::addColumn<int>("count");
    using O = layout::CountOutcome;

    QTest::newRow("one") << QByteArray("1") << O::Valid << 1;
    QTest::newRow("sixty") << QByteArray("60") << O::Valid << 60;
    QTest::newRow("leading spaces") << QByteArray("  12") << O::Valid << 12;
    QTest::newRow("plus") << QByteArray("+12") << O::Valid << 12;
    QTest::newRow("dollar hex") << QByteArray("$C") << O::Valid << 12;
    QTest::newRow("0x hex") << QByteArray("0xC") << O::Valid << 12;
    // The accepted range is 1 to 60 with both ends included, so 61 and 0 are the nearest refusals.
    QTest::newRow("sixty-one") << QByteArray("61") << O::OutOfRange << 0;
    QTest::newRow("zero") << QByteArray("0") << O::OutOfRange << 0;
    QTest::newRow("negative") << QByteArray("-5") << O::OutOfRange << 0;
    // This text converts, to -1, so it counts as a number out of range and not as NotANumber.
    QTest::newRow("hex minus one") << QByteArray("$FFFFFFFF") << O::OutOfRange << 0;
    QTest::newRow("empty") << QByteArray("") << O::Empty << 0;
    QTest::newRow("spaces") << QByteArray("    ") << O::Empty << 0;
    // Tabs and line breaks count as blank here, although textToInt refuses a tab in front of
    // digits.
    QTest::newRow("tabs and newlines") << QByteArray("\t\r\n ") << O::Empty << 0;
    QTest::newRow("letters") << QByteArray("abc") << O::NotANumber << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << O::NotANumber << 0;
    QTest::newRow("trailing space") << QByteArray("12 ") << O::NotANumber << 0;
    // Too large for 32 bits means no converted value to compare with the range, hence NotANumber
    // and not OutOfRange.
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << O::NotANumber << 0;
    QTest::newRow("ideographic space") << QByteArray("　") << O::NotANumber << 0;
}

void TestIntText::countCheck()
{
    QFETCH(QByteArray, text);
    QFETCH(layout::CountOutcome, outcome);
    QFETCH(int, count);
    const layout::CountCheck check = layout::checkCount(text.toStdString());
    QCOMPARE(check.outcome, outcome);
    if (outcome == layout::CountOutcome::Valid)
        QCOMPARE(check.count, count);
}

// The main function creates no application object, which these tests do not need. The moc include
// must follow the class, since Q_OBJECT is used in a source file.
QTEST_APPLESS_MAIN(TestIntText)
#include "tst_inttext.moc"
