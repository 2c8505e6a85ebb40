#pragma once

#include "Message.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// The application object: owns the main window, runs the loop, offers one
// application-wide message filter, and shows every error that escapes a
// command in the standard error box before carrying on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    using MessageFilter = std::function<void(const TMsg &msg, bool &handled)>;

    // The program takes no arguments: the toolkit sees the program's name
    // alone, so no option of Qt's (-reverse, -style, -platform, ...) can
    // change what the program does or shows. The display comes from the
    // environment.
    TApplication(int &argc, char **argv);

    // Taken from the executable's file name; the caption of the plain message
    // box and of the standard error box.
    QString Title() const { return m_title; }

    // Sees every input message once, as it comes from the window system and
    // before it is dispatched. Setting `handled` would stop the dispatch.
    MessageFilter OnMessage;

    // Runs a command, showing whatever error escapes it.
    template<typename Command>
    void Run(Command &&command)
    {
        try {
            command();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    void HandleException(std::exception_ptr error);

    // Asks the loop to end; exec() returns when it takes the request.
    void Terminate();

    bool notify(QObject *receiver, QEvent *event) override;

    // While a box that stands for a system-owned message box is open (the
    // Exit question, the error box), the filter sees nothing.
    class FilterPause {
    public:
        explicit FilterPause(TApplication &app) : m_app(app) { ++m_app.m_filterPaused; }
        ~FilterPause() { --m_app.m_filterPaused; }
        FilterPause(const FilterPause &) = delete;
        FilterPause &operator=(const FilterPause &) = delete;

    private:
        TApplication &m_app;
    };

private:
    void Filter(QEvent *event, bool &handled);

    QString m_title;
    int m_filterPaused = 0;
};

// Held while the application object starts: prepares the window system
// (WindowSystem.h), and a window system that cannot be reached (on Linux no
// DISPLAY or WAYLAND_DISPLAY, or a display that does not answer) ends the
// program with exit status 1 after saying why (ReportFailedStart), instead of
// the toolkit's abort. Until then the toolkit's messages are held back, and
// passed on when the start succeeded.
class WindowSystemCheck {
public:
    explicit WindowSystemCheck(const char *programPath);
    ~WindowSystemCheck();
    WindowSystemCheck(const WindowSystemCheck &) = delete;
    WindowSystemCheck &operator=(const WindowSystemCheck &) = delete;
};

// The one application object, like the main window `Form1`.
extern TApplication *Application;
