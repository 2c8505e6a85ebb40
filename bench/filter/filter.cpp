// Message-filter benchmark: what TForm1::AppMessage costs per message, on the
// offscreen platform with the whole window built.
//
//   bench_filter [--samples N]
//
// - a non-mouse message in each mode, beside an empty out-of-line function
//   with the same signature (the cost of the call alone);
// - one mouse move during a drag that moves a 50 x 30 marker, beside moving
//   the same marker to the same places with QWidget::move directly;
// - a non-mouse spontaneous event (a Shift key release) through the whole
//   TApplication::notify path, beside the same path with no filter installed.
// The figures of one group are sampled in turn, N samples of many calls each,
// so that a change of machine load falls on all alike; each is the median.

#include "BenchReport.h"

#include "Application.h"
#include "RadioGroup.h"
#include "StationMarker.h"
#include "Unit1.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int DesignMode = 0;
constexpr int NormalMode = 1;

int g_samples = 15;

// The floor any filter pays: a call that does nothing.
[[gnu::noinline]] void emptyFilter(const TMsg &msg, bool &handled)
{
    asm volatile("" : : "r"(&msg), "r"(&handled) : "memory");
}

// Time per iteration of `body`, over one sample of `iterations` calls.
template<typename Body>
double nsPerCall(long iterations, Body &&body)
{
    const std::int64_t start = bench::monotonicNs();
    for (long i = 0; i < iterations; ++i)
        body(i);
    return double(bench::monotonicNs() - start) / double(iterations);
}

// The samples of a group of figures; each figure is the median of its own.
class Figures {
public:
    explicit Figures(std::size_t count) : m_samples(count) {}
    void add(std::size_t figure, double ns) { m_samples[figure].push_back(ns); }
    double operator[](std::size_t figure) const { return bench::median(m_samples[figure]); }
    double ratio(std::size_t figure, std::size_t reference) const
    {
        return bench::pairedRatio(m_samples[figure], m_samples[reference]);
    }

private:
    std::vector<std::vector<double>> m_samples;
};

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "bench_filter: %s\n", message);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            g_samples = std::max(1, std::atoi(argv[++i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TApplication app(argc, argv);
    TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&form))
        fail("the window was not exposed");
    QWindow *window = form.windowHandle();

    // ---- non-mouse messages, both modes
    const TMsg other{MessageId::Other};
    bool handled = false;
    constexpr long CallIterations = 2'000'000;
    enum { Empty, Normal, Design };
    Figures calls(3);
    for (int s = 0; s < g_samples; ++s) {
        calls.add(Empty, nsPerCall(CallIterations, [&](long) { emptyFilter(other, handled); }));
        form.RadioGroup1->SetItemIndex(NormalMode);
        calls.add(Normal, nsPerCall(CallIterations, [&](long) { form.AppMessage(other, handled); }));
        form.RadioGroup1->SetItemIndex(DesignMode);
        calls.add(Design, nsPerCall(CallIterations, [&](long) { form.AppMessage(other, handled); }));
    }
    const double emptyNs = calls[Empty], normalNs = calls[Normal], designNs = calls[Design];
    bench::keep(handled);
    if (handled)
        fail("the filter handled a message it should pass on");

    // ---- one mouse move of a drag in design mode
    form.RadioGroup1->SetItemIndex(DesignMode);
    form.Edit1->setText("60");
    form.Button1Click(nullptr); // 60 markers; writes sys.ini beside this program
    const QList<StationMarker *> markers = form.Markers();
    if (markers.size() != 60)
        fail("OK did not make 60 markers");
    StationMarker *marker = markers.front();
    const QPoint origin = marker->pos();
    const QPoint grip = marker->mapTo(&form, QPoint(marker->width() / 2, marker->height() / 2));
    const QPoint gripGlobal = form.mapToGlobal(grip);
    QCursor::setPos(gripGlobal);
    if (QCursor::pos() != gripGlobal)
        fail("the platform does not move the cursor");
    // A real press through the window: it sets the button state the filter
    // asks for, and reaches AppMessage as LeftButtonDown, which picks the marker.
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        fail("the press did not register");

    // Two cursor places the marker moves between, on both axes every time.
    const QPoint offsets[2] = {QPoint(7, 5), QPoint(2, 1)};
    const TMsg move{MessageId::MouseMove};
    QCursor::setPos(gripGlobal + offsets[0]);
    form.AppMessage(move, handled);
    if (marker->pos() != origin + offsets[0])
        fail("a mouse move during the drag did not move the marker");

    // The cursor is placed in two loops; the difference is the filter's part.
    constexpr long MoveIterations = 20'000;
    enum { CursorOnly, Drag, PlainMove };
    Figures moves(3);
    for (int s = 0; s < g_samples; ++s) {
        moves.add(CursorOnly,
                  nsPerCall(MoveIterations, [&](long i) { QCursor::setPos(gripGlobal + offsets[i & 1]); }));
        moves.add(Drag, nsPerCall(MoveIterations, [&](long i) {
            QCursor::setPos(gripGlobal + offsets[i & 1]);
            form.AppMessage(move, handled);
        }));
        QCoreApplication::processEvents(); // untimed: the repaints the moves asked for
        moves.add(PlainMove, nsPerCall(MoveIterations, [&](long i) { marker->move(origin + offsets[i & 1]); }));
        QCoreApplication::processEvents();
    }
    const double cursorOnlyNs = moves[CursorOnly], dragNs = moves[Drag], plainMoveNs = moves[PlainMove];
    const double dragMoveNs = dragNs - cursorOnlyNs;
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip + offsets[1]);

    // ---- the whole notify path for a non-mouse spontaneous event
    form.Edit1->setFocus();
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&key);
    // Short samples, many rounds: the filtered and unfiltered paths are timed
    // back to back, and compared round by round.
    constexpr long NotifyIterations = 10'000;
    const TApplication::MessageFilter filter = app.OnMessage;
    enum { NotifyNormal, NotifyDesign, NotifyBare };
    Figures notifies(3);
    for (int s = 0; s < 4 * g_samples; ++s) {
        app.OnMessage = nullptr;
        notifies.add(NotifyBare, nsPerCall(NotifyIterations, [&](long) { app.notify(window, &key); }));
        app.OnMessage = filter;
        form.RadioGroup1->SetItemIndex(NormalMode);
        notifies.add(NotifyNormal, nsPerCall(NotifyIterations, [&](long) { app.notify(window, &key); }));
        form.RadioGroup1->SetItemIndex(DesignMode);
        notifies.add(NotifyDesign, nsPerCall(NotifyIterations, [&](long) { app.notify(window, &key); }));
    }
    app.OnMessage = filter;
    const double notifyNormalNs = notifies[NotifyNormal], notifyDesignNs = notifies[NotifyDesign],
                 notifyBareNs = notifies[NotifyBare];

    std::fprintf(stderr,
                 "filter: empty call %.2f ns, normal %.2f ns, design %.2f ns; cursor only %.1f ns, drag step "
                 "with cursor %.1f ns, plain move %.1f ns; notify normal %.1f ns, design %.1f ns, no filter "
                 "%.1f ns (medians of %d samples)\n",
                 emptyNs, normalNs, designNs, cursorOnlyNs, dragNs, plainMoveNs, notifyNormalNs, notifyDesignNs,
                 notifyBareNs, g_samples);

    constexpr double FewNs = 5.0;
    bench::row("filter: non-mouse message, normal mode (per call)", bench::duration(normalNs),
               bench::duration(emptyNs) + " empty call", bench::ratio(normalNs, emptyNs), "≤ 5 ns",
               bench::yesNo(normalNs <= FewNs));
    bench::row("filter: non-mouse message, design mode (per call)", bench::duration(designNs),
               bench::duration(emptyNs) + " empty call", bench::ratio(designNs, emptyNs), "≤ 5 ns",
               bench::yesNo(designNs <= FewNs));
    bench::row("filter: mouse move dragging a 50x30 marker (per call)", bench::duration(dragMoveNs),
               bench::duration(plainMoveNs) + " one QWidget::move", bench::ratio(dragMoveNs, plainMoveNs),
               "none set", "-");
    const auto notifyRow = [&](const char *mode, double ns, double ratio) {
        bench::row(std::string("filter: notify() of a spontaneous key release, ") + mode, bench::duration(ns),
                   bench::duration(notifyBareNs) + " no filter", bench::format("%.3f× paired", ratio),
                   "≤ 1.05× ref", bench::yesNo(ratio <= 1.05));
    };
    notifyRow("normal mode", notifyNormalNs, notifies.ratio(NotifyNormal, NotifyBare));
    notifyRow("design mode", notifyDesignNs, notifies.ratio(NotifyDesign, NotifyBare));
    return 0;
}
