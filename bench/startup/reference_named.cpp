// A second Qt reference for the start-up benchmark: the same minimal window,
// whose one label, the count label "新增台數：", names the window's font
// (WenQuanYi Micro Hei, 13 pixels), so that fontconfig needs no search for a
// fallback: the least a Qt Widgets program pays for this window's text.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    bench::FirstPaintProbe<QApplication> app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("網咖介面_場地佈置"));
    QLabel label(QString::fromUtf8("新增台數："), &window);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    label.setFont(font);
    label.move(8, 16);
    window.resize(695, 408);
    window.show();
    app.exec();
    return 1; // the probe ends the program at the first paint, or once it rests
}
