// The least a Qt Widgets program pays for the same window, for the Windows
// benchmark against a plain Win32 window (bench/wine-startup.sh): Qt itself, a
// 695 x 408 window and the caption's Chinese text in one label, wrapped by the
// idle probe as the tool is.

#include "IdleProbe.h"
#include "MinimalWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    bench::IdleProbe<QApplication> app(argc, argv);
    bench::MinimalWindow minimal(bench::toolCaption());
    minimal.window.show();
    return app.exec();
}
