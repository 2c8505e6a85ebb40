#pragma once

// Wraps an application class for the Windows start-up benchmark under Wine
// (bench/wine-startup.sh): the program writes "idle" on its standard output the first
// time its event loop has nothing left to do after a widget was painted (the
// window is shown, drawn and resting), then rests in that loop until its
// standard input ends, and exits 0. The script times launch to that line and
// reads the program's memory while it rests. The plain Win32 reference
// (plain_window.c) does the same with its own message loop.

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace bench {

template<typename App>
class IdleProbe : public App {
public:
    IdleProbe(int &argc, char **argv)
        : App(argc, argv)
    {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] {
                             if (m_painted && !m_reported)
                                 report();
                         });
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType())
            m_painted = true;
        return App::notify(receiver, event);
    }

private:
    static DWORD WINAPI exitAtEndOfInput(LPVOID)
    {
        char buffer[64];
        DWORD got = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        }
        ExitProcess(0); // nothing after the resting window is measured; tearing down is skipped
    }

    void report()
    {
        m_reported = true;
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "idle\n", 5, &written, nullptr);
        CloseHandle(CreateThread(nullptr, 0, exitAtEndOfInput, nullptr, 0, nullptr));
    }

    bool m_painted = false;
    bool m_reported = false;
};

} // namespace bench
