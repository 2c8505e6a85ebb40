#pragma once

// Wraps an application class so that the program reports its first painted
// window and ends there. The launch time comes from the harness: it reads
// CLOCK_MONOTONIC just before it spawns the program and passes the value as
// "--launch-ns=<n>"; the time reported therefore covers exec, dynamic loading,
// static initialisation, Qt's start, the window's construction, and the first
// frame painted and handed to the display server.
//
// "Painted" means: a Paint event reached a widget of the window, and the
// outermost event dispatch that contained it (the expose or update request of
// the top-level window, which paints every widget and then flushes the backing
// store to the window) has returned. Both the program under test and the
// reference are wrapped the same way, so the probe costs both the same.
//
// Given "--until-idle", the probe goes on past the first paint until the event
// loop has nothing left to do (it is about to wait), says "idle_ns=<n>" and
// ends the program there: the whole start, to a resting window.

#include "BenchReport.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace bench {

inline std::int64_t launchNsFromArgs(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--launch-ns=", 12) == 0)
            return std::strtoll(argv[i] + 12, nullptr, 10);
    }
    std::fprintf(stderr, "missing --launch-ns=<CLOCK_MONOTONIC ns>; run through bench_startup\n");
    std::_Exit(2);
}

// The process's peak memory so far in KiB: its largest resident set on Linux,
// its largest working set on Windows.
inline long peakMemoryKib()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return long(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

// Set by a program whose work goes on after its first paint (the floor plan
// being read): given "--until-settled", the probe reports the first paint,
// then waits, the program answering as it runs, until this holds, and reports
// that time and the peak memory by then.
inline std::function<bool()> settled;

inline bool hasArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// The peak memory of this program alone: on Linux the high-water mark of its
// own address space, which (unlike the maximum RSS) starts afresh at exec,
// whatever the launching process held when it forked.
inline long programPeakMemoryKib()
{
#ifndef _WIN32
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = -1;
        while (kib < 0 && std::fgets(line, sizeof line, status))
            std::sscanf(line, "VmHWM: %ld kB", &kib);
        std::fclose(status);
        if (kib >= 0)
            return kib;
    }
#endif
    return peakMemoryKib();
}

template<typename App>
class FirstPaintProbe : public App {
public:
    FirstPaintProbe(int &argc, char **argv)
        : App(argc, argv)
        , m_launchNs(launchNsFromArgs(argc, argv))
        , m_untilSettled(hasArgument(argc, argv, "--until-settled"))
        , m_untilIdle(hasArgument(argc, argv, "--until-idle"))
    {
        if (m_untilIdle)
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                             [this] {
                                 if (!m_reported)
                                     return;
                                 std::printf("idle_ns=%lld\n", static_cast<long long>(monotonicNs() - m_launchNs));
                                 std::fflush(stdout);
                                 _exit(0);
                             });
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType())
            m_painted = true;
        ++m_depth;
        const bool result = App::notify(receiver, event);
        --m_depth;
        if (m_painted && m_depth == 0 && !m_reported)
            report();
        return result;
    }

private:
    void report()
    {
        m_reported = true;
        const std::int64_t elapsed = monotonicNs() - m_launchNs;
        std::printf("first_paint_ns=%lld max_rss_kib=%ld\n", static_cast<long long>(elapsed), peakMemoryKib());
        std::fflush(stdout);
        if (m_untilIdle)
            return; // the loop's next wait ends the program
        if (!m_untilSettled || !settled) {
            // Nothing after the first frame is measured; tearing down is skipped.
            _exit(0);
        }
        auto *poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] {
            if (!settled())
                return;
            std::printf("settled_ns=%lld settled_rss_kib=%ld\n", static_cast<long long>(monotonicNs() - m_launchNs),
                        programPeakMemoryKib());
            std::fflush(stdout);
            _exit(0);
        });
        poll->start(5);
    }

    std::int64_t m_launchNs;
    bool m_untilSettled;
    bool m_untilIdle;
    bool m_painted = false;
    bool m_reported = false;
    int m_depth = 0;
};

} // namespace bench
