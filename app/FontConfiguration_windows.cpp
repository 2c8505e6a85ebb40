/*
 * Holds back no system fonts, so EnsureFontsFor returns at once.
 */
#include "FontConfiguration.h"

void PrepareFontConfiguration()
{
}

bool SystemFontsHeldBack()
{
    return false;
}

bool UseAllSystemFonts()
{
    return false;
}
