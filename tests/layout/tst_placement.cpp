// The row placement of generated markers, step by step as OK runs it.
#include "Placement.h"

#include <QTest>

namespace {

// Places markers 1..count the way one generation does.
std::vector<layout::Point> generate(int count, int panelWidth)
{
    // The next position lives in these two locals and passes from call to call, so each generation
    // starts again at the margin.
    int placeLeft = layout::PlaceMargin;
    int placeTop = layout::PlaceMargin;
    std::vector<layout::Point> points;
    for (int n = 1; n <= count; ++n)
        points.push_back(layout::placeNext(placeLeft, placeTop, panelWidth));
    return points;
}

// Where marker n (from 1) lands, worked out without stepping.
layout::Point closedForm(int n, int panelWidth)
{
    // Below 60 even the first marker wraps, so marker 1 lands at top 45. The branch also keeps
    // small widths out of the division below: 0 to 5 would make perRow 0, and the remainder by it
    // undefined.
    if (panelWidth < 60)
        return {10, 10 + 35 * n};
    const int perRow = (panelWidth - 60) / 55 + 1;
    // At width 563 perRow is 503 / 55 + 1 = 10, so marker 11 gets column 10 % 10 = 0 and row 10 /
    // 10 = 1: left 10, top 45.
    return {10 + 55 * ((n - 1) % perRow), 10 + 35 * ((n - 1) / perRow)};
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void matchesClosedFormForEveryWidth();
    void knownPlaces_data();
    void knownPlaces();
};

void TestPlacement::matchesClosedFormForEveryWidth()
{
    for (int width = 0; width <= 700; ++width) {
        const std::vector<layout::Point> points = generate(60, width);
        for (int n = 1; n <= 60; ++n) {
            const layout::Point expected = closedForm(n, width);
            // QFAIL returns from the function, so the sweep ends at the first mismatch, and the
            // message has to carry the width and marker itself.
            if (points[n - 1] != expected) {
                QFAIL(qPrintable(QString("width %1, marker %2: (%3, %4), expected (%5, %6)")
                                     .arg(width).arg(n)
                                     .arg(points[n - 1].x).arg(points[n - 1].y)
                                     .arg(expected.x).arg(expected.y)));
            }
        }
    }
}

void TestPlacement::knownPlaces_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    QTest::newRow("designed width, first") << 563 << 1 << 10 << 10;
    QTest::newRow("designed width, end of row") << 563 << 10 << 505 << 10;
    QTest::newRow("designed width, second row") << 563 << 11 << 10 << 45;
    QTest::newRow("designed width, last of sixty") << 563 << 60 << 505 << 185;
    QTest::newRow("narrow panel wraps the first") << 59 << 1 << 10 << 45;
    QTest::newRow("narrow panel, second") << 59 << 2 << 10 << 80;
    QTest::newRow("one a row at 60") << 60 << 2 << 10 << 45;
    QTest::newRow("one a row at 114") << 114 << 2 << 10 << 45;
    // One unit decides: 114 gives 54 / 55 + 1 = 1 a row, 115 gives 55 / 55 + 1 = 2.
    QTest::newRow("right edge equal to width fits") << 115 << 2 << 65 << 10;
    QTest::newRow("two a row at 115") << 115 << 3 << 10 << 45;
    QTest::newRow("five a row at 300") << 300 << 5 << 230 << 10;
    QTest::newRow("sixth wraps at 300") << 300 << 6 << 10 << 45;
}

void TestPlacement::knownPlaces()
{
    QFETCH(int, width);
    QFETCH(int, n);
    QFETCH(int, left);
    QFETCH(int, top);
    // The last point is marker n, so n must be at least 1. The parentheses keep the macro from
    // splitting the braces at the comma.
    QCOMPARE(generate(n, width).back(), (layout::Point{left, top}));
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
