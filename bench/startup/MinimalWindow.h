#pragma once

// The window every Qt reference of the start-up benchmarks shows: the tool's
// size (695 x 408) and caption, and one label where the tool's first one is.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace bench {

inline QString toolCaption()
{
    return QString::fromUtf8("網咖介面_場地佈置");
}

struct MinimalWindow {
    explicit MinimalWindow(const QString &labelText)
        : label(labelText, &window)
    {
        window.setWindowTitle(toolCaption());
        label.move(8, 16);
        window.resize(695, 408);
    }

    QWidget window;
    QLabel label;
};

} // namespace bench
