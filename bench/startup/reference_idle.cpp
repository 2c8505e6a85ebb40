// The least a Qt Widgets program pays for the same window, for the Windows
// benchmark against a plain Win32 window (bench/wine-startup.sh): Qt itself, a
// 695 x 408 window and the caption's Chinese text in one label, wrapped by the
// idle probe as the tool is.

#include "IdleProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    bench::IdleProbe<QApplication> app(argc, argv);
    const QString caption = QString::fromUtf8("網咖介面_場地佈置");
    QWidget window;
    window.setWindowTitle(caption);
    QLabel label(caption, &window);
    label.move(8, 16);
    window.resize(695, 408);
    window.show();
    return app.exec();
}
