// The reference for the start-up benchmark: the least a Qt Widgets program
// showing the same window pays - Qt itself, a 695 x 408 window, and the fonts
// for the caption's Chinese text in one label.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    bench::FirstPaintProbe<QApplication> app(argc, argv);
    const QString caption = QString::fromUtf8("網咖介面_場地佈置");
    QWidget window;
    window.setWindowTitle(caption);
    QLabel label(caption, &window);
    label.move(8, 16);
    window.resize(695, 408);
    window.show();
    app.exec();
    return 1; // the probe ends the program at the first paint
}
