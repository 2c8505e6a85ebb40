#pragma once

// The font configuration the toolkit starts from, set up before the
// application object exists. One function, with one implementation for each
// system the program is built for (FontConfiguration_fontconfig.cpp,
// FontConfiguration_windows.cpp); the build picks one.
//
// On Linux, the system's fontconfig configuration, read by the program itself
// instead of by fontconfig's own start: the same files, the same fonts and
// rules, without the catalogue of every configuration file the system offers
// (conf.avail), which fontconfig's start reads for its listing tools alone.
// Where anything is unusual (the configuration does not load, it names no
// cache folder), nothing is set and fontconfig starts the usual way. On
// Windows, Qt draws with its own font list: nothing to do.
void PrepareFontConfiguration();
