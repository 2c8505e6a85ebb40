/*
 * Wraps the pixels in a QImage that copies them before a write; they must outlive it.
 */
#include "Pictures.h"

QImage CompiledPicture::image() const
{
    return QImage(pixels, width, height, bytesPerLine, format);
}
