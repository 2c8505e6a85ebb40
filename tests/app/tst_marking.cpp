// Dragging markers in design mode and marking them in normal mode, through
// the real message filter: every input goes through the application object.
#include "FormTestKit.h"

#include "BevelPanel.h"
#include "RadioGroup.h"
#include "SpeedButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int DesignMode = 0;
constexpr int NormalMode = 1;
} // namespace

// Counts the events one object receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject *watched, QMap<QEvent::Type, int> &counts) : m_counts(counts)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        ++m_counts[event->type()];
        return false;
    }

private:
    QMap<QEvent::Type, int> &m_counts;
};

class TestMarking : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dragFollowsPointerWithinPanel_data();
    void dragFollowsPointerWithinPanel();
    void quickMovePastEdgeKeepsLastAcceptedPlace();
    void pressAndReleaseWithoutMovingChangesNothing();
    void normalModeDragsNothing();
    void backgroundAndOutsidePressesMoveNothing();
    void overlappingMarkersPickTheLaterOne();
    void modeSwitchMidDragEndsTheDrag();
    void clearedMarkerIsNeverTouched();
    void dragWhileMessageBoxIsOpen();

    void clickTogglesColourInNormalModeOnly();
    void doubleClick();

    void filterSeesEachMessageOnce();
    void filterSeesNothingWhileExitQuestionIsOpen();

private:
    QPoint panelToGlobal(QPoint p) const { return form->Panel2->mapToGlobal(p); }
    StationMarker *marker(int n) const { return form->Markers().at(n - 1); }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<Mouse> mouse;
};

void TestMarking::init()
{
    form = showFreshForm();
    mouse = std::make_unique<Mouse>(form.get());
    pressOk(*form, "12");
    QCOMPARE(form->Markers().size(), 12);
}

void TestMarking::cleanup()
{
    mouse.reset();
    form.reset();
    QFile::remove(layoutFile());
}

void TestMarking::dragFollowsPointerWithinPanel_data()
{
    QTest::addColumn<QPoint>("displacement");
    QTest::addColumn<QPoint>("expected"); // PC2 starts at (65, 10)

    QTest::newRow("inside") << QPoint(175, 110) << QPoint(240, 120);
    QTest::newRow("left edge stops at 1") << QPoint(-64, 0) << QPoint(1, 10);
    QTest::newRow("left 0 is refused") << QPoint(-65, 0) << QPoint(65, 10);
    QTest::newRow("top reaches 0") << QPoint(0, -10) << QPoint(65, 0);
    QTest::newRow("right edge exactly") << QPoint(448, 0) << QPoint(513, 10);
    QTest::newRow("bottom edge exactly") << QPoint(0, 368) << QPoint(65, 378);
    QTest::newRow("past the right edge, down still follows") << QPoint(600, 50) << QPoint(65, 60);
}

void TestMarking::dragFollowsPointerWithinPanel()
{
    QFETCH(QPoint, displacement);
    QFETCH(QPoint, expected);
    form->RadioGroup1->SetItemIndex(DesignMode);

    const QPoint start = globalCentre(marker(2));
    mouse->drag(start, {start + displacement});
    QCOMPARE(marker(2)->pos(), expected);
    QCOMPARE(marker(2)->size(), QSize(50, 30));
    QCOMPARE(marker(2)->Color(), layout::Yellow); // the release's click changes nothing here
}

void TestMarking::quickMovePastEdgeKeepsLastAcceptedPlace()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    const QPoint start = globalCentre(marker(1)); // PC1 at (10, 10)
    mouse->press(start);
    mouse->move(start + QPoint(-5, 20));  // accepted: (5, 30)
    mouse->move(start + QPoint(-40, 40)); // left refused, top follows: (5, 50)
    QCOMPARE(marker(1)->pos(), QPoint(5, 50));
    mouse->move(start + QPoint(-40, 40)); // the same place again changes nothing
    QCOMPARE(marker(1)->pos(), QPoint(5, 50));
    mouse->move(start + QPoint(100, 40)); // back inside: follows from the press
    QCOMPARE(marker(1)->pos(), QPoint(110, 50));
    mouse->release(start + QPoint(100, 40));
    mouse->move(start); // no drag after the release
    QCOMPARE(marker(1)->pos(), QPoint(110, 50));
}

void TestMarking::pressAndReleaseWithoutMovingChangesNothing()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    mouse->click(globalCentre(marker(3)));
    QCOMPARE(marker(3)->pos(), QPoint(120, 10));
    QCOMPARE(marker(3)->Color(), layout::Yellow);
}

void TestMarking::normalModeDragsNothing()
{
    const QPoint start = globalCentre(marker(2));
    mouse->drag(start, {start + QPoint(30, 30), start + QPoint(100, 60)});
    QCOMPARE(marker(2)->pos(), QPoint(65, 10));
}

void TestMarking::backgroundAndOutsidePressesMoveNothing()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    const QRect imageAt = form->Image1->geometry();

    // The bare picture is picked, but its alignment holds it in place.
    const QPoint bare = panelToGlobal({300, 300});
    mouse->drag(bare, {bare + QPoint(1, 1), bare + QPoint(-1, -1), bare + QPoint(40, 40)});
    QCOMPARE(form->Image1->geometry(), imageAt);

    // A press on the OK button picks nothing on the layout panel.
    const QPoint onButton = globalCentre(form->Button2);
    mouse->drag(onButton, {onButton + QPoint(200, 0)});
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(marker(n)->pos(), QPoint(10 + 55 * ((n - 1) % 10), 10 + 35 * ((n - 1) / 10)));
    QCOMPARE(form->Image1->geometry(), imageAt);
}

void TestMarking::overlappingMarkersPickTheLaterOne()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    marker(2)->move(30, 10); // now over PC1's right part, made later
    const QPoint overlap = panelToGlobal({45, 20});
    mouse->drag(overlap, {overlap + QPoint(0, 100)});
    QCOMPARE(marker(2)->pos(), QPoint(30, 110));
    QCOMPARE(marker(1)->pos(), QPoint(10, 10));

    // Dragging does not restack: PC2 passes under PC3, made after it.
    const QPoint again = globalCentre(marker(2));
    mouse->drag(again, {again + QPoint(90, -100)});
    QCOMPARE(marker(2)->pos(), QPoint(120, 10));
    QCOMPARE(form->Panel2->childAt(145, 25), marker(3));
}

void TestMarking::modeSwitchMidDragEndsTheDrag()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    const QPoint start = globalCentre(marker(1));
    mouse->press(start);
    mouse->move(start + QPoint(20, 20));
    QCOMPARE(marker(1)->pos(), QPoint(30, 30));

    form->RadioGroup1->SetItemIndex(NormalMode); // the release is not seen in normal mode
    mouse->release(start + QPoint(20, 20));
    form->RadioGroup1->SetItemIndex(DesignMode);

    // Moving without the button no longer drags from the old press.
    mouse->move(start + QPoint(200, 100));
    QCOMPARE(marker(1)->pos(), QPoint(30, 30));
}

void TestMarking::clearedMarkerIsNeverTouched()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    const QPoint start = globalCentre(marker(1));
    mouse->press(start);
    mouse->move(start + QPoint(5, 5));
    // Reset while the button is held: the picked marker is freed under the drag.
    form->Button2Click(form->Button2);
    QVERIFY(form->Markers().isEmpty());
    mouse->move(start + QPoint(50, 50)); // must not touch the freed marker
    mouse->release(start + QPoint(50, 50));
    QCOMPARE(form->Image1->geometry(), QRect(1, 1, 561, 406));
}

void TestMarking::dragWhileMessageBoxIsOpen()
{
    form->RadioGroup1->SetItemIndex(DesignMode);
    QPoint moved;
    form->Edit1->setText("61");
    const SeenBox box = answerBox([&] { form->Button1->click(); }, QMessageBox::Ok, [&](QMessageBox *box) {
        // Bring the layout panel under the box and PC5 under a point of the
        // box, then press there and drag.
        const QPoint boxCentre = box->mapToGlobal(box->rect().center());
        form->move(form->pos() + boxCentre - form->Panel2->mapToGlobal(form->Panel2->rect().center()));
        const QRect boxArea(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QRect panelArea(form->Panel2->mapToGlobal(QPoint(0, 0)), form->Panel2->size());
        const QRect both = (boxArea & panelArea).adjusted(40, 30, -40, -30);
        QVERIFY(!both.isEmpty());
        const QPoint onBox = both.center();
        marker(5)->move(form->Panel2->mapFromGlobal(onBox) - QPoint(25, 15));
        const QPoint before = marker(5)->pos();
        Mouse boxMouse(box);
        boxMouse.drag(onBox, {onBox + QPoint(20, 10)});
        moved = marker(5)->pos() - before;
    });
    QVERIFY(box.seen);
    QCOMPARE(moved, QPoint(20, 10));
}

void TestMarking::clickTogglesColourInNormalModeOnly()
{
    const QPoint at = globalCentre(marker(4));
    mouse->click(at);
    QCOMPARE(marker(4)->Color(), layout::Red);
    mouse->click(at);
    QCOMPARE(marker(4)->Color(), layout::Yellow);

    // Any colour but exactly red becomes red.
    marker(4)->SetColor(0xFE0000);
    mouse->click(at);
    QCOMPARE(marker(4)->Color(), layout::Red);

    form->RadioGroup1->SetItemIndex(DesignMode);
    mouse->click(at);
    QCOMPARE(marker(4)->Color(), layout::Red);

    // The mode is read at the click, not cached.
    form->RadioGroup1->SetItemIndex(NormalMode);
    mouse->click(at);
    QCOMPARE(marker(4)->Color(), layout::Yellow);
}

void TestMarking::doubleClick()
{
    // Normal mode: the second press gives no click, so one toggle.
    mouse->doubleClick(globalCentre(marker(6)));
    QCOMPARE(marker(6)->Color(), layout::Red);

    // Design mode: the second press starts no drag.
    form->RadioGroup1->SetItemIndex(DesignMode);
    const QPoint at = globalCentre(marker(7));
    mouse->doubleClick(at);
    mouse->move(at + QPoint(30, 30));
    QCOMPARE(marker(7)->pos(), QPoint(340, 10));
    QCOMPARE(marker(7)->Color(), layout::Yellow);
}

void TestMarking::filterSeesEachMessageOnce()
{
    FilterSpy spy;
    form->RadioGroup1->SetItemIndex(DesignMode);

    // What the window system delivers to the window, counted beside the filter.
    QMap<QEvent::Type, int> delivered;
    EventCounter counter(form->windowHandle(), delivered);

    // A marker sits three widgets deep; each input still counts once.
    const QPoint at = globalCentre(marker(1));
    mouse->press(at);
    mouse->move(at + QPoint(10, 0));
    mouse->release(at + QPoint(10, 0));
    QCOMPARE(spy.count(MessageId::LeftButtonDown), 1);
    QCOMPARE(spy.count(MessageId::LeftButtonUp), 1);
    QVERIFY(spy.count(MessageId::MouseMove) >= 1);
    QCOMPARE(spy.count(MessageId::MouseMove), delivered.value(QEvent::MouseMove));
    QCOMPARE(marker(1)->pos(), QPoint(20, 10));

    // A double click is a press, a release, a double-click press and a release.
    spy.clear();
    mouse->doubleClick(globalCentre(marker(2)));
    QCOMPARE(spy.count(MessageId::LeftButtonDown), 1);
    QCOMPARE(spy.count(MessageId::LeftButtonDblClick), 1);
    QCOMPARE(spy.count(MessageId::LeftButtonUp), 2);
}

void TestMarking::filterSeesNothingWhileExitQuestionIsOpen()
{
    FilterSpy spy;
    form->RadioGroup1->SetItemIndex(DesignMode);
    int seenWhileOpen = -1;
    answerBox([&] { form->SpeedButton3->click(); }, QMessageBox::No, [&](QMessageBox *box) {
        const int before = spy.total();
        Mouse boxMouse(box);
        const QPoint at = box->mapToGlobal(QPoint(5, 5));
        boxMouse.drag(at, {at + QPoint(10, 10)});
        seenWhileOpen = spy.total() - before;
    });
    QCOMPARE(seenWhileOpen, 0);
}

CAFELAYOUT_TEST_MAIN(TestMarking)
#include "tst_marking.moc"
