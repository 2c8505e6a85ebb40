// A second Qt reference for the start-up benchmark: the same minimal window,
// whose one label, the count label "新增台數：", names the window's font
// (WenQuanYi Micro Hei, 13 pixels), so that fontconfig needs no search for a
// fallback: the least a Qt Widgets program pays for this window's text.

#include "FirstPaintProbe.h"
#include "MinimalWindow.h"

#include <QApplication>
#include <QFont>

int main(int argc, char **argv)
{
    bench::FirstPaintProbe<QApplication> app(argc, argv);
    bench::MinimalWindow minimal(QString::fromUtf8("新增台數："));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    minimal.label.setFont(font);
    minimal.window.show();
    app.exec();
    return 1; // the probe ends the program at the first paint, or once it rests
}
