#pragma once

#include <QFont>

// The window's font, "MS Sans Serif", at a height in pixels (11 is 8 points at
// 96 dots per inch). Where it is missing, a metric stand-in and a font with
// Traditional Chinese glyphs take its place, named directly so that finding
// them costs no search through substitutes.
QFont designFont(int pixelHeight);
