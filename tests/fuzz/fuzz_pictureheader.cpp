// Fuzzes the picture header reader: any bytes, read as a file, give a header
// within the format's own limits, and a PNG is complete exactly when no
// chunk before its end chunk runs past the end of the file, by a second,
// deliberately simple walk of its chunks.

#include "PictureHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

std::uint64_t bigEndian32(const std::uint8_t *p)
{
    return std::uint64_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Whether every chunk up to IEND (or the end of the file) lies within it.
bool pngChunksWithin(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t at = 8;
    while (at < size) {
        if (size - at < 12 || at + 12 + bigEndian32(data + at) > size)
            return false;
        const bool end = std::string_view(reinterpret_cast<const char *>(data + at + 4), 4) == "IEND";
        at += 12 + bigEndian32(data + at);
        if (end)
            break;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const picture::Header header = picture::readHeader(bytes);
    check(header.width >= 0 && header.height >= 0, "a size below zero");
    check(header.width <= 0xFFFFFFFF && header.height <= 0xFFFFFFFF, "a size beyond the formats' fields");
    check(header.decoderBytes >= 0, "decoder bytes below zero");
    check(header.scans >= 0, "scans below zero");
    check(header.decodedBitsPerPixel == 8 || header.decodedBitsPerPixel == 32 || header.decodedBitsPerPixel == 64,
          "bits per pixel of no decoded format");
    if (!header.sizeRead)
        check(!header.complete || header.kind == picture::Kind::Unknown, "complete without a size");
    if (header.kind == picture::Kind::Png && header.sizeRead)
        check(header.complete == pngChunksWithin(data, size), "PNG complete, or not, against its chunks");
    if (header.kind == picture::Kind::Jpeg && header.sizeRead)
        check(header.width <= 0xFFFF && header.height <= 0xFFFF, "a JPEG size beyond 16 bits");
    return 0;
}
