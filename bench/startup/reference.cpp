// The reference for the start-up benchmark: the least a Qt Widgets program
// showing the same window pays - Qt itself, a 695 x 408 window, and the fonts
// for the caption's Chinese text in one label.

#include "FirstPaintProbe.h"
#include "MinimalWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    bench::FirstPaintProbe<QApplication> app(argc, argv);
    bench::MinimalWindow minimal(bench::toolCaption());
    minimal.window.show();
    app.exec();
    return 1; // the probe ends the program at the first paint
}
