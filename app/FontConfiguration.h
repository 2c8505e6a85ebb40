#pragma once

// The font configuration the toolkit starts from, set up before the
// application object exists. Three functions, with one implementation for each
// system the program is built for (FontConfiguration_fontconfig.cpp,
// FontConfiguration_windows.cpp); the build picks one.
//
// On Linux, the system's fontconfig configuration, read by the program itself
// before Qt's font database starts, which then finds it in place: fonts.conf
// with every font folder and cache, the user's and the administrator's own
// files (through conf.d/50-user.conf and 51-local.conf) and every file of
// conf.d that sets how fonts are drawn or which fonts there are. Left out are
// the files of conf.d that only choose families (aliases, family
// substitution), and the catalogue of conf.avail that fontconfig's own start
// reads for its listing tools alone. The window names its family, so it is
// drawn as before, pixel for pixel.
//
// The program starts with none of the system's fonts: every font is set
// aside as the folders' caches are read, and so are the files of conf.d
// whose every rule is for other fonts; the window draws its texts with the
// program's own copy of its family (app/Fonts.cpp), and Qt lists one font
// instead of every font on the system. The first text with a character that
// copy lacks (EnsureFontsFor() in Fonts.h) brings in the whole configuration,
// and it is drawn from the system's fonts, which fontconfig ranks for it by
// the languages they cover rather than by the distribution's preferences.
// Where anything is unusual (the main file does not include conf.d, or loads
// with an error, or names no cache folder), nothing is set and fontconfig
// starts the usual way.
//
// On Windows, Qt draws with its own font list: nothing to do.
void PrepareFontConfiguration();

// True while the fonts of other families are set aside.
bool SystemFontsHeldBack();

// Makes the whole configuration current, for Qt to list when it next lists
// its fonts; false when there was nothing set aside (always, on Windows) or
// the configuration could not be read.
bool UseAllSystemFonts();
