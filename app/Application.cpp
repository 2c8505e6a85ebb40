#include "Application.h"

#include "Accessibility.h"
#include "FontConfiguration.h"
#include "Fonts.h"
#include "MessageBoxes.h"
#include "WindowSystem.h"

#include "ShellText.h"

#include <QMouseEvent>

#include <string>
#include <vector>

TApplication *Application = nullptr;

namespace {

// One window-system input message reaches the application as one event sent
// to the top-level QWindow; the widget events made from it, and the extra
// double-click event Qt adds after the second press, are not messages of their
// own and are not filtered.
bool toMessage(const QEvent *event, TMsg &msg)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        msg.message = MessageId::MouseMove;
        return true;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            msg.message = MessageId::Other;
        else if (mouse->flags() & Qt::MouseEventCreatedDoubleClick)
            msg.message = MessageId::LeftButtonDblClick;
        else
            msg.message = MessageId::LeftButtonDown;
        return true;
    }
    case QEvent::MouseButtonRelease:
        msg.message = static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton
            ? MessageId::LeftButtonUp
            : MessageId::Other;
        return true;
    case QEvent::MouseButtonDblClick:
        return false;
    default:
        msg.message = MessageId::Other;
        return true;
    }
}

// What the toolkit is given of the command line: the program's name alone.
// QApplication keeps referring to both for its whole life.
int ToolkitArgc = 1;
char *ToolkitArgv[2] = {};

int &programNameOnly(int argc, char **argv)
{
    static char unnamed[] = "";
    ToolkitArgv[0] = argc > 0 && argv[0] ? argv[0] : unnamed;
    return ToolkitArgc;
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(programNameOnly(argc, argv), ToolkitArgv)
    , m_title(QString::fromStdString(layout::applicationTitle(applicationFilePath().toStdString())))
{
    Application = this;
    setApplicationName(m_title);
    // One family for every text, set before any widget is made: a widget
    // that measures text before it takes its own font then needs no second
    // family and no search for fallbacks.
    loadDesignFontFamily();
    setFont(designFont(11));
    registerAccessibleInterfaces();
}

void TApplication::HandleException(std::exception_ptr error)
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // Not one of ours: the box shows no text.
    }
    ShowErrorBox(message);
}

void TApplication::Terminate()
{
    quit();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        bool handled = false;
        if (m_filterPaused == 0 && OnMessage && event->spontaneous() && receiver->isWindowType())
            Filter(event, handled);
        return handled || QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return true;
    }
}

void TApplication::Filter(QEvent *event, bool &handled)
{
    TMsg msg;
    if (toMessage(event, msg))
        OnMessage(msg, handled);
}

// ------------------------------------------------------- window system check

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

const char *ProgramPath = nullptr;
QtMessageHandler PreviousHandler = nullptr;
std::vector<HeldMessage> HeldMessages;

// The toolkit ends with a fatal message when no platform can start; nothing
// else it says while starting is fatal.
void holdOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        HeldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    QStringList earlier;
    for (const HeldMessage &held : HeldMessages)
        earlier << (held.category.empty() ? held.text : QString::fromStdString(held.category) + ": " + held.text);
    ReportFailedStart(ProgramPath, text, earlier);
}

} // namespace

WindowSystemCheck::WindowSystemCheck(const char *programPath)
{
    ProgramPath = programPath;
    PrepareWindowSystem();
    PrepareFontConfiguration();
    PreviousHandler = qInstallMessageHandler(holdOrFail);
}

WindowSystemCheck::~WindowSystemCheck()
{
    qInstallMessageHandler(PreviousHandler);
    for (const HeldMessage &held : HeldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    HeldMessages.clear();
}
