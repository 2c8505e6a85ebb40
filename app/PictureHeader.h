#pragma once

#include <cstdint>
#include <string_view>

// What a picture file's own bytes say about it before it is decoded: its
// kind, its size in pixels, and whether the file is long enough to hold the
// data its header announces. The decoder fills in a cut-off JPEG or BMP with
// grey or black without complaint, so that is checked here.
namespace picture {

enum class Kind { Unknown, Png, Jpeg, Bmp };

struct Header {
    Kind kind = Kind::Unknown;
    bool sizeRead = false;      // the header was there in full
    std::int64_t width = 0;
    std::int64_t height = 0;
    int decodedBytesPerPixel = 4; // 8 for 16-bit PNG
    bool complete = false;      // every byte the header announces is there
};

// `bytes` is the whole file.
Header readHeader(std::string_view bytes);

} // namespace picture
