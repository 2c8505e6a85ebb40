// Drag benchmark: one mouse move of a design-mode drag as the user pays it,
// beside a minimal Qt window that moves a label over the same picture.
//
//   bench_drag [--rounds N] [--moves M]    (N defaults to 21, M to 200)
//
// Runs on the X11 platform: DISPLAY names a server of the caller's (run-all.sh
// starts a private Xvfb), and xdotool holds the left button down.
//
// One move is what the user pays for: the X server moves the pointer (a warp,
// as QCursor::setPos does) and sends the motion event to the window holding
// the pointer; Qt delivers it through the application object; the window
// moves its marker (ours: TApplication::notify hands the message to the
// filter, AppMessage, which reads the pointer position back from the server
// and moves the marker by the difference; the reference: its mouseMoveEvent
// moves the label to the event's position); then the repaint, flushed to the
// server. The time runs from the warp until the window's update request, on
// which Qt repaints what changed and flushes it, has been handled.
//
// Both windows live in this one process, so they share the connection and
// everything Qt set up; while the reference is measured the message filter
// is taken out, which leaves it the plain QApplication path. The two are
// measured in rounds, in alternating order; each round gives the median of
// M moves of each and their ratio; the figure is the median of those ratios.

#include "BenchReport.h"

#include "Application.h"
#include "Pictures.h"
#include "RadioGroup.h"
#include "StationMarker.h"
#include "Unit1.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Under callgrind (run-all.sh runs it so once more), each drag's moves are
// counted on their own: the counts start afresh before the first move and
// are written out, named "ours" or "reference", after the last one.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

constexpr int Markers = 60;

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "bench_drag: %s\n", message);
    std::exit(1);
}

// The reference: the picture in a label at (1, 1), a yellow 50 x 30 label over
// it, and a mouse handler that moves the label with the pointer.
class ReferenceWindow : public QWidget {
public:
    ReferenceWindow()
    {
        auto *picture = new QLabel(this);
        picture->setPixmap(CompiledPictures::floorPlan.pixmap());
        picture->setGeometry(1, 1, 561, 406);
        marker = new QLabel("PC1", this);
        marker->setAlignment(Qt::AlignCenter);
        marker->setAutoFillBackground(true);
        QPalette palette = marker->palette();
        palette.setColor(QPalette::Window, Qt::yellow);
        marker->setPalette(palette);
        marker->setGeometry(10, 10, 50, 30);
        resize(563, 408);
    }

    QLabel *marker;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        m_dragging = marker->geometry().contains(at);
        m_grip = at - marker->pos();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            marker->move(event->position().toPoint() - m_grip);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    bool m_dragging = false;
    QPoint m_grip;
};

// Notes the update request of a window that comes once the marker stands at
// the expected place: the event on which Qt paints what has changed (a moved
// widget may be copied rather than painted again) and flushes it to the
// server. processEvents() returns only after it has been handled.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *window, QWidget *marker) : m_marker(marker)
    {
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }
    void expect(QPoint place)
    {
        m_place = place;
        painted = false;
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && m_marker->pos() == m_place)
            painted = true;
        return false;
    }

private:
    QWidget *m_marker;
    QPoint m_place;
};

template<typename Condition>
void waitFor(Condition &&condition, const char *what)
{
    const std::int64_t deadline = bench::monotonicNs() + 10'000'000'000;
    while (!condition()) {
        if (bench::monotonicNs() > deadline)
            fail(what);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

void button(bool down)
{
    if (std::system(down ? "xdotool mousedown 1" : "xdotool mouseup 1") != 0)
        fail("xdotool could not press or release the button");
    waitFor([down] { return bool(QGuiApplication::mouseButtons() & Qt::LeftButton) == down; },
            "the button press or release did not arrive");
}

// Presses the left button on the marker, makes `moves` moves of the pointer
// between two places, lets go; returns the median time of one move.
double dragOnce(QWidget *marker, FrameWatch &watch, int moves, const char *name)
{
    const QPoint grip = marker->mapToGlobal(QPoint(marker->width() / 2, marker->height() / 2));
    const QPoint start = marker->pos();
    QCursor::setPos(grip);
    QTest::qWait(20);
    button(true);
    const QPoint offsets[2] = {QPoint(7, 5), QPoint(2, 1)};
    std::vector<double> ns;
    // The loop below sleeps until the next event, as an application's loop
    // does (processEvents with a time limit would never sleep: it polls, and
    // a count would then mostly measure how long the poll went round). The
    // timer wakes it now and then, so that a window that never repaints ends
    // the run.
    QTimer wake;
    wake.start(1000);
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < moves; ++i) {
        watch.expect(start + offsets[i & 1]);
        const std::int64_t begin = bench::monotonicNs();
        QCursor::setPos(grip + offsets[i & 1]);
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (bench::monotonicNs() - begin > 10'000'000'000)
                fail("the window was not repainted after a move");
        }
        ns.push_back(double(bench::monotonicNs() - begin));
    }
    CALLGRIND_DUMP_STATS_AT(name);
    button(false);
    if (marker->pos() != start + offsets[(moves - 1) & 1])
        fail("the marker did not follow the pointer");
    // Every drag starts from the same place: a marker that crept on by the
    // last offset each time would after 20 drags lie under PC12, whose press
    // would pick PC12 instead.
    marker->move(start);
    return bench::median(ns);
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 21;
    int moves = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc)
            moves = std::max(2, std::atoi(argv[++i]));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        fail("needs an X display (DISPLAY)");
    qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication app(argc, argv);
    TForm1 form;
    form.show();
    ReferenceWindow reference;
    reference.move(209, 560);
    reference.show();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&reference))
        fail("the windows were not shown");

    form.RadioGroup1->SetItemIndex(0); // design mode
    // As many markers as the tool makes, each a widget over the picture;
    // the first one is dragged. Writes sys.ini beside this program.
    form.Edit1->setText(QString::number(Markers));
    form.Button1Click(nullptr);
    StationMarker *marker = form.Markers().value(0);
    if (!marker)
        fail("OK did not make a marker");

    FrameWatch oursPainted(&form, marker), referencePainted(&reference, reference.marker);
    const TApplication::MessageFilter filter = app.OnMessage;

    std::vector<double> oursNs, referenceNs;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == (round % 2 == 0);
            QTest::qWait(20);
            if (isOurs) {
                app.OnMessage = filter;
                oursNs.push_back(dragOnce(marker, oursPainted, moves, "ours"));
            } else {
                app.OnMessage = nullptr;
                referenceNs.push_back(dragOnce(reference.marker, referencePainted, moves, "reference"));
            }
        }
        std::fprintf(stderr, "  round %2d: ours %s, reference %s per move (medians of %d)\n", round + 1,
                     bench::duration(oursNs.back()).c_str(), bench::duration(referenceNs.back()).c_str(), moves);
    }
    app.OnMessage = filter;

    const std::vector<double> ratios = bench::roundRatios(oursNs, referenceNs);
    bench::row("drag: one mouse move among " + std::to_string(Markers) + " markers, X server to repainted marker (" +
                   std::to_string(rounds) + " rounds)",
               bench::duration(bench::median(oursNs)), bench::duration(bench::median(referenceNs)) + " a QLabel",
               bench::ratioWithSpread(ratios), "≤ 1.5× ref", bench::yesNo(bench::median(ratios) <= 1.5));
    return 0;
}
