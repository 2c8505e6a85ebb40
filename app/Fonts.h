#pragma once

#include <QFont>
#include <QString>

// The window's font at a height in pixels (11 is 8 points at 96 dots per
// inch). It stands in for the classic "MS Sans Serif": one sans-serif family
// that holds both Latin letters and Traditional Chinese, so each size needs
// one font engine and no search for a fallback, which keeps start-up short.
QFont designFont(int pixelHeight);

// Where the family came from.
enum class FontSource { System, BesideProgram, CompiledIn, Missing };

// Makes the family of designFont() available before the first window is
// built. A system that has it installed pays for the look-up alone; on one
// that lacks it, the font file is loaded from `fonts/wqy-microhei.ttc` beside
// the executable (a release folder ships it there), else from the copy
// compiled into the program (builds with CAFELAYOUT_EMBED_FONT). Without
// either, Qt's own fallback draws the texts.
FontSource loadDesignFontFamily();
