#pragma once

#include <QColor>

// The colours of the window's classic look.
namespace Palette {
inline const QColor ButtonFace(240, 240, 240);
inline const QColor WindowText(0, 0, 0);
inline const QColor Desktop(0, 0, 0); // the layout panel, where the picture does not reach
inline const QColor BevelLight(255, 255, 255);
inline const QColor BevelShadow(160, 160, 160);
} // namespace Palette
