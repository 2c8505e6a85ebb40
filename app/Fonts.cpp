#include "Fonts.h"

#include <QStringList>

namespace {
const QString DesignFamily = QStringLiteral("MS Sans Serif");
}

void registerFontSubstitutes()
{
    const QStringList standIns = {"Liberation Sans", "WenQuanYi Micro Hei", "DejaVu Sans"};
    QFont::insertSubstitutions(DesignFamily, standIns);
}

QFont designFont(int pixelHeight)
{
    QFont font(DesignFamily);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
