#pragma once

#include <cstdint>
#include <string_view>

// What a picture file's own bytes say about it before it is decoded: its
// kind, its size in pixels, what decoding it will cost, and whether the file
// holds the data its header announces. The decoder fills in a cut-off JPEG or
// BMP with grey or black without complaint, and reads a PNG chunk that runs
// past the end of the file as far as its length says, so that is checked here.
namespace picture {

enum class Kind { Unknown, Png, Jpeg, Bmp };

struct Header {
    Kind kind = Kind::Unknown;
    bool sizeRead = false; // the header was there in full
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Every byte the header announces is there, and no chunk or segment
    // runs past the end of the file.
    bool complete = false;

    // The decoder's picture: bits per pixel of the format it decodes into,
    // whether that format is already 32-bit without alpha (else an opaque
    // copy is made), and whether it may be turned upright (a second copy).
    int decodedBitsPerPixel = 32;
    bool decodedOpaque = false;
    bool mayBeTurned = false;
    // A JPEG's Exif orientation (1 to 8, 1 when it gives none): 5 to 8 are
    // turned a quarter, so the picture shown is `height` wide and `width` high.
    int orientation = 1;
    // Memory the decoder keeps besides the picture: the coefficients of every
    // block of a JPEG decoded in more than one scan.
    std::int64_t decoderBytes = 0;
    int scans = 0; // JPEG
};

// `bytes` is the whole file.
Header readHeader(std::string_view bytes);

} // namespace picture
