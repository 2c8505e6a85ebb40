#pragma once

#include <QFont>
#include <QString>

#include <string_view>

// The window's family under each name its font file gives it: English,
// Traditional and Simplified Chinese.
inline constexpr std::string_view DesignFamilyNames[] = {"WenQuanYi Micro Hei", "文泉驛微米黑", "文泉驿微米黑"};
// Its maker, as fontconfig reads it from the font.
inline constexpr std::string_view DesignFoundry = "WQYF";

// The window's font at a height in pixels (11 is 8 points at 96 dots per
// inch). It stands in for the classic "MS Sans Serif": one sans-serif family
// that holds both Latin letters and Traditional Chinese, so each size needs
// one font engine and no search for a fallback, which keeps start-up short.
QFont designFont(int pixelHeight);

// Where the family came from.
enum class FontSource { WindowTexts, System, BesideProgram, CompiledIn, Missing };

// Makes the family of designFont() available before the first window is
// built. While the system's fonts are set aside (FontConfiguration.h), that
// is the copy compiled into the program for its own texts: their characters
// alone, each drawn exactly as the whole font draws it, so the family costs
// the start almost nothing. Otherwise, a system that has it installed pays
// for the look-up alone; on one that lacks it, the font file is loaded from
// `fonts/wqy-microhei.ttc` beside the executable (a release folder ships it
// there), else from the copy compiled into the program (builds with
// CAFELAYOUT_EMBED_FONT). Without either, Qt's own fallback draws the texts.
FontSource loadDesignFontFamily();

// Makes sure the fonts are in place for every character of `text`: when the
// copy for the window's texts lacks one, the system's fonts are brought in,
// the family then comes from where it comes without the copy, and every
// widget measures its text anew. Called with each text from outside before
// it is shown.
void EnsureFontsFor(const QString &text);
