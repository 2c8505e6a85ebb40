#include "Pictures.h"

QImage CompiledPicture::image() const
{
    QImage image(pixels, width, height, bytesPerLine, format);
    if (palette)
        image.setColorTable(QList<QRgb>(palette, palette + paletteSize));
    return image;
}
