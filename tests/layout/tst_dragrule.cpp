// Where a dragged control may go, and the splitter's width rule.
#include "DragRule.h"
#include "SplitterRule.h"

#include <QTest>

// Lets QTest hold an optional in a table column and fetch it again. It must stand at global scope,
// before the first use. In the rows below an empty optional means that the move is refused.
Q_DECLARE_METATYPE(std::optional<int>)

class TestDragRule : public QObject {
    Q_OBJECT
private slots:
    void horizontal_data();
    void horizontal();
    void vertical_data();
    void vertical();
    void splitter_data();
    void splitter();
};

namespace {
using R = std::optional<int>;

// Both axis tables share these columns, so each row lists its numbers in this order, and the names
// must match those in the QFETCH lines.
void addAxisColumns()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("displacement");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("panelExtent");
    QTest::addColumn<R>("expected");
}
} // namespace

void TestDragRule::horizontal_data()
{
    addAxisColumns();
    // A 50 x 30 marker on the designed 563 x 408 panel can reach Left 1..513.
    QTest::newRow("no movement") << 10 << 0 << 50 << 563 << R(10);
    QTest::newRow("follows the pointer") << 10 << 230 << 50 << 563 << R(240);
    // 10 - 9 = 1 is accepted; one step further gives 0, which is refused and not clamped to 1.
    QTest::newRow("left limit is 1") << 10 << -9 << 50 << 563 << R(1);
    QTest::newRow("never 0") << 10 << -10 << 50 << 563 << R();
    QTest::newRow("far past the left edge is dropped") << 10 << -300 << 50 << 563 << R();
    // 10 + 503 = 513, and 513 + 50 = 563, the panel's width: the far edge may touch the panel's
    // edge but not pass it.
    QTest::newRow("right edge reached exactly") << 10 << 503 << 50 << 563 << R(513);
    QTest::newRow("one past the right edge") << 10 << 504 << 50 << 563 << R();
    QTest::newRow("as wide as the panel never moves") << 1 << 0 << 563 << 563 << R();
    QTest::newRow("wider than the panel") << 1 << 5 << 600 << 563 << R();
    // 600 - 40 = 560 would end at 610, past 563. In the next row 500 ends at 550 and is accepted,
    // so starting outside does not itself bar a move.
    QTest::newRow("out of bounds at the pick stays out") << 600 << -40 << 50 << 563 << R();
    QTest::newRow("out of bounds at the pick, then back in") << 600 << -100 << 50 << 563 << R(500);
    QTest::newRow("background picture may take 1") << 1 << 0 << 561 << 563 << R(1);
    QTest::newRow("background picture may take 2") << 1 << 1 << 561 << 563 << R(2);
    QTest::newRow("background picture not 3") << 1 << 2 << 561 << 563 << R();
    // 2147483647 + 100 does not fit an int. This row and the next two expect a refusal, not a
    // wrapped sum that happens to look in range.
    QTest::newRow("huge origin does not overflow") << 2147483647 << 100 << 50 << 563 << R();
    QTest::newRow("huge negative origin does not overflow") << -2147483647 - 1 << -100 << 50 << 563 << R();
    QTest::newRow("huge width does not overflow") << 10 << 0 << 2147483647 << 563 << R();
}

void TestDragRule::horizontal()
{
    QFETCH(int, origin);
    QFETCH(int, displacement);
    QFETCH(int, extent);
    QFETCH(int, panelExtent);
    QFETCH(R, expected);
    QCOMPARE(layout::acceptedLeft({origin, displacement, extent, panelExtent}), expected);
}

void TestDragRule::vertical_data()
{
    addAxisColumns();
    // The lower limit differs from that of Left: here 0 is accepted.
    QTest::newRow("top may reach 0") << 10 << -10 << 30 << 408 << R(0);
    QTest::newRow("not above 0") << 10 << -11 << 30 << 408 << R();
    QTest::newRow("bottom edge reached exactly") << 10 << 368 << 30 << 408 << R(378);
    QTest::newRow("one past the bottom edge") << 10 << 369 << 30 << 408 << R();
    QTest::newRow("as tall as the panel only at 0") << 5 << -5 << 408 << 408 << R(0);
    QTest::newRow("as tall as the panel, not 1") << 0 << 1 << 408 << 408 << R();
    QTest::newRow("taller than the panel never moves") << 0 << 0 << 409 << 408 << R();
    QTest::newRow("diagonal past the right edge still moves down") << 10 << 50 << 30 << 408 << R(60);
}

void TestDragRule::vertical()
{
    QFETCH(int, origin);
    QFETCH(int, displacement);
    QFETCH(int, extent);
    QFETCH(int, panelExtent);
    QFETCH(R, expected);
    QCOMPARE(layout::acceptedTop({origin, displacement, extent, panelExtent}), expected);
}

void TestDragRule::splitter_data()
{
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("expected");
    // Client width 695, splitter 3: the control panel may be at most 662 wide.
    QTest::newRow("unchanged") << 129 << 129;
    QTest::newRow("31 stays") << 31 << 31;
    QTest::newRow("30 collapses") << 30 << 0;
    QTest::newRow("negative collapses") << -40 << 0;
    // 662 + 3 + 30 = 695, the whole client width. A larger proposal is held at 662, where a drag
    // past its limit would be refused.
    QTest::newRow("widest leaves 30 on the right") << 662 << 662;
    QTest::newRow("beyond the widest") << 690 << 662;
}

void TestDragRule::splitter()
{
    QFETCH(int, proposed);
    QFETCH(int, expected);
    QCOMPARE(layout::splitterPanelWidth(proposed, 695, 3), expected);
}

QTEST_APPLESS_MAIN(TestDragRule)
#include "tst_dragrule.moc"
