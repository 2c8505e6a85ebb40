#pragma once

#include <QFont>

// The window's font at a height in pixels (11 is 8 points at 96 dots per
// inch). It stands in for the classic "MS Sans Serif": one sans-serif family
// that holds both Latin letters and Traditional Chinese, so each size needs
// one font engine and no search for a fallback, which keeps start-up short.
QFont designFont(int pixelHeight);
