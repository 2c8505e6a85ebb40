#pragma once

// Shared by the widget tests: a main() with the real application object, a
// fresh main window per test, and ways to answer modal boxes and to send mouse
// input the way the window system does (the cursor first, then the event to
// the top-level window).

#include "Application.h"
#include "Picture.h"
#include "StationMarker.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The test's own copy of what a command showed in a modal box.
struct SeenBox {
    bool seen = false;
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Runs `action`; the first modal box it opens is recorded, `whileOpen` runs
// with the box on screen, and `answer` closes it. No waiting on the clock:
// the box is handled from its own event loop.
inline SeenBox answerBox(const std::function<void()> &action,
                         QMessageBox::StandardButton answer = QMessageBox::Ok,
                         const std::function<void(QMessageBox *)> &whileOpen = {})
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.seen)
            return;
        seen.seen = true;
        seen.objectName = box->objectName();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text();
        if (whileOpen)
            whileOpen(box);
        if (QAbstractButton *button = box->button(answer))
            button->click();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Mouse input as the window system delivers it: the cursor moves, then the
// event goes to the top-level window under it.
class Mouse {
public:
    explicit Mouse(QWidget *window) : m_window(window) {}

    void press(QPoint global) { send(global, [&](QWindow *w, QPoint p) { QTest::mousePress(w, Qt::LeftButton, {}, p); }); }
    void release(QPoint global) { send(global, [&](QWindow *w, QPoint p) { QTest::mouseRelease(w, Qt::LeftButton, {}, p); }); }
    void move(QPoint global) { send(global, [&](QWindow *w, QPoint p) { QTest::mouseMove(w, p); }); }
    void click(QPoint global) { press(global); release(global); }
    void doubleClick(QPoint global) { send(global, [&](QWindow *w, QPoint p) { QTest::mouseDClick(w, Qt::LeftButton, {}, p); }); }

    // Press, move through the points, release at the last.
    void drag(QPoint from, std::initializer_list<QPoint> through)
    {
        press(from);
        QPoint last = from;
        for (QPoint p : through) {
            move(p);
            last = p;
        }
        release(last);
    }

    QWidget *window() const { return m_window; }

private:
    template<typename Send>
    void send(QPoint global, Send sendTo)
    {
        QCursor::setPos(global);
        QWindow *handle = m_window->windowHandle();
        sendTo(handle, handle->mapFromGlobal(global));
    }

    QWidget *m_window;
};

// The layout file of this test program: sys.ini beside the executable.
inline QString layoutFile()
{
    return QCoreApplication::applicationDirPath() + "/sys.ini";
}

inline QByteArray readLayoutFile()
{
    QFile file(layoutFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeLayoutFile(const QByteArray &bytes)
{
    QFile file(layoutFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A fresh main window, shown and active, with no layout file beside it.
inline std::unique_ptr<TForm1> showFreshForm()
{
    QFile::remove(layoutFile());
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

// Types a count and presses OK, answering any message box with its OK.
inline SeenBox pressOk(TForm1 &form, const QString &count)
{
    form.Edit1->setText(count);
    return answerBox([&] { form.Button1->click(); });
}

// Puts a counting filter in front of the installed one for its lifetime.
class FilterSpy {
public:
    FilterSpy() : m_installed(Application->OnMessage)
    {
        Application->OnMessage = [this](const TMsg &msg, bool &handled) {
            ++m_seen[msg.message];
            m_installed(msg, handled);
        };
    }
    ~FilterSpy() { Application->OnMessage = m_installed; }
    FilterSpy(const FilterSpy &) = delete;
    FilterSpy &operator=(const FilterSpy &) = delete;

    int count(MessageId id) const { return m_seen.value(id); }
    int total() const
    {
        int sum = 0;
        for (int n : m_seen)
            sum += n;
        return sum;
    }
    void clear() { m_seen.clear(); }

private:
    TApplication::MessageFilter m_installed;
    QMap<MessageId, int> m_seen;
};

inline QPoint globalCentre(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

#define CAFELAYOUT_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                       \
        TApplication app(argc, argv);                                                      \
        TestClass test;                                                                    \
        return QTest::qExec(&test, argc, argv);                                            \
    }
