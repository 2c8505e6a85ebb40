#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// A picture compiled into the program as pixels, made at build time from a
// BMP file in resources/ by cmake/EmbedPictures.cmake. Wrapping it costs no
// decoding and no copy, so the pictures add next to nothing to start-up.
struct CompiledPicture {
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    const unsigned char *pixels;

    // The pixels as an image that reads them where they are.
    QImage image() const;
    QPixmap pixmap() const { return QPixmap::fromImage(image()); }
    QIcon icon() const { return QIcon(pixmap()); }
};

namespace CompiledPictures {
extern const CompiledPicture windowIcon; // the title bar's icon
extern const CompiledPicture mainIcon;   // the application's icon
extern const CompiledPicture glyphLoad;
extern const CompiledPicture glyphSave;
extern const CompiledPicture glyphExit;
extern const CompiledPicture floorPlan;  // the layout panel's background
} // namespace CompiledPictures
