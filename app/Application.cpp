#include "Application.h"

#include "Accessibility.h"
#include "MessageBoxes.h"

#include "ShellText.h"

#include <QMouseEvent>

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

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_title(QString::fromStdString(layout::applicationTitle(applicationFilePath().toStdString())))
{
    Application = this;
    setApplicationName(m_title);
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
