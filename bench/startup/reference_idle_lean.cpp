// The floor under the tool's Windows start-up, for the benchmark against a
// plain Win32 window (bench/wine-startup.sh): the minimal window of
// reference_idle.cpp - Qt, a 695 x 408 window and the caption in one label -
// built with everything the tool does to start lighter (no Direct3D, the
// same lazily imported DLLs, its manifest, FreeType as the font engine and
// its font handed over where it lies in the program), and none of the tool's
// own widgets. What the tool pays above this is its own; what this pays above
// the plain window is Qt's.

#include "IdleProbe.h"

#include "WindowSystem.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QResource>
#include <QWidget>

int main(int argc, char **argv)
{
    PrepareWindowSystem();
    bench::IdleProbe<QApplication> app(argc, argv);
    const QResource font(QStringLiteral(":/fonts/wqy-microhei.ttc"));
    QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), qsizetype(font.size())));
    const QString caption = QString::fromUtf8("網咖介面_場地佈置");
    QWidget window;
    window.setWindowTitle(caption);
    QLabel label(caption, &window);
    QFont labelFont(QStringLiteral("WenQuanYi Micro Hei"));
    labelFont.setPixelSize(13);
    label.setFont(labelFont);
    label.move(8, 16);
    window.resize(695, 408);
    window.show();
    return app.exec();
}
