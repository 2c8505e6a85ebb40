#pragma once

// The font configuration the toolkit starts from, set up before the
// application object exists. One function, with one implementation for each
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
// drawn as before, pixel for pixel; a text in a script that family lacks is
// still drawn from the system's fonts, which fontconfig ranks for it by the
// languages they cover rather than by the distribution's preferences. Where
// anything is unusual (the main file does not include conf.d, or loads with
// an error, or names no cache folder), nothing is set and fontconfig starts
// the usual way. On Windows, Qt draws with its own font list: nothing to do.
void PrepareFontConfiguration();
