#include "MessageBoxes.h"

#include "Application.h"
#include "Fonts.h"

#include "ShellText.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A message box that only its buttons close: Esc and the window's close
// request are ignored, and the title bar offers no close button.
class ButtonsOnlyBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Modal for the whole program; a text from outside never becomes markup.
void makeModalPlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
}

} // namespace

void ShowMessage(const QString &text)
{
    EnsureFontsFor(text);
    QMessageBox box(QMessageBox::NoIcon, Application->Title(), text, QMessageBox::Ok);
    box.setObjectName("MessageBox");
    makeModalPlainText(box);
    box.button(QMessageBox::Ok)->setText("OK");
    box.exec();
}

void ShowErrorBox(const QString &message)
{
    const QString text = QString::fromStdString(layout::errorBoxText(message.toStdString()));
    EnsureFontsFor(text);
    QMessageBox box(QMessageBox::Critical, Application->Title(), text, QMessageBox::Ok);
    box.setObjectName("ErrorBox");
    makeModalPlainText(box);
    TApplication::FilterPause pause(*Application);
    box.exec();
}

bool AskExit(QWidget *owner)
{
    ButtonsOnlyBox box(QMessageBox::NoIcon, QString::fromUtf8("提示"), QString::fromUtf8("是否關閉視窗?"),
                       QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName("ExitQuestion");
    makeModalPlainText(box);
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setDefaultButton(QMessageBox::Yes);
    TApplication::FilterPause pause(*Application);
    return box.exec() == QMessageBox::Yes;
}
