#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// What a picture file's own bytes say about it before it is decoded: its
// kind, its size in pixels, what decoding it will cost, and whether the file
// holds the data its header announces. The decoder fills in a cut-off JPEG or
// BMP with grey or black without complaint, so that is checked here.
namespace picture {

enum class Kind { Unknown, Png, Jpeg, Bmp };

struct Header {
    Kind kind = Kind::Unknown;
    bool sizeRead = false; // the header was there in full
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool complete = false; // every byte the header announces is there

    // The decoder's picture: bits per pixel of the format it decodes into,
    // whether that format is already 32-bit without alpha (else an opaque
    // copy is made), and whether it may be turned upright (a second copy).
    int decodedBitsPerPixel = 32;
    bool decodedOpaque = false;
    bool mayBeTurned = false;
    // Memory the decoder keeps besides the picture: the coefficients of every
    // block of a JPEG decoded in more than one scan.
    std::int64_t decoderBytes = 0;
    int scans = 0; // JPEG

    // The parts of the file the decoder is given, in order: the whole file
    // but for metadata that does not shape the picture (PNG text chunks,
    // JPEG comments, ...), which the decoders would otherwise unpack or copy
    // without a bound.
    std::vector<std::string_view> decoderInput;
};

// `bytes` is the whole file; the header's decoderInput points into it.
Header readHeader(std::string_view bytes);

} // namespace picture
