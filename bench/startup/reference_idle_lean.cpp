// The floor under the tool's Windows start-up, for the benchmark against a
// plain Win32 window (bench/wine-startup.sh): the minimal window of
// reference_idle.cpp - Qt, a 695 x 408 window and the caption in one label -
// built with everything the tool does to start lighter (no Direct3D, the
// same lazily imported DLLs, its manifest, FreeType as the font engine and
// its font taken as the tool takes it), and none of the tool's own widgets.
// What the tool pays above this is its own; what this pays above the plain
// window is Qt's.

#include "IdleProbe.h"
#include "MinimalWindow.h"

#include "Fonts.h"
#include "WindowSystem.h"

#include <QApplication>

int main(int argc, char **argv)
{
    PrepareWindowSystem();
    bench::IdleProbe<QApplication> app(argc, argv);
    loadDesignFontFamily();
    bench::MinimalWindow minimal(bench::toolCaption());
    minimal.label.setFont(designFont(13));
    minimal.window.show();
    return app.exec();
}
