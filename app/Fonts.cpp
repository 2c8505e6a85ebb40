#include "Fonts.h"

#include <QStringList>

QFont designFont(int pixelHeight)
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "WenQuanYi Micro Hei", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}
