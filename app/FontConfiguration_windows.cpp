#include "FontConfiguration.h"

void PrepareFontConfiguration()
{
}
