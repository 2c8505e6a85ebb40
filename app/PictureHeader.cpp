#include "PictureHeader.h"

#include <cstdlib>

namespace picture {
namespace {

using Bytes = std::string_view;

unsigned byteAt(Bytes b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]);
}

std::uint32_t bigEndian16(Bytes b, std::size_t at)
{
    return byteAt(b, at) << 8 | byteAt(b, at + 1);
}

std::uint32_t bigEndian32(Bytes b, std::size_t at)
{
    return bigEndian16(b, at) << 16 | bigEndian16(b, at + 2);
}

std::uint32_t littleEndian16(Bytes b, std::size_t at)
{
    return byteAt(b, at) | byteAt(b, at + 1) << 8;
}

std::uint32_t littleEndian32(Bytes b, std::size_t at)
{
    return littleEndian16(b, at) | littleEndian16(b, at + 2) << 16;
}

bool startsWith(Bytes b, Bytes prefix)
{
    return b.substr(0, prefix.size()) == prefix;
}

// The PNG decoder checks every chunk and refuses a cut-off file itself.
Header png(Bytes b)
{
    Header h;
    h.kind = Kind::Png;
    if (b.size() < 33 || b.substr(12, 4) != "IHDR")
        return h;
    h.sizeRead = true;
    h.width = bigEndian32(b, 16);
    h.height = bigEndian32(b, 20);
    h.decodedBytesPerPixel = byteAt(b, 24) == 16 ? 8 : 4;
    h.complete = true;
    return h;
}

bool isFrameHeader(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments from the start of image to the end-of-image marker: the
// frame header gives the size; the image is complete when the end marker
// follows the last scan. Scan data holds no marker: 0xFF is followed by a
// stuffed zero, a restart marker, or more 0xFF fill.
Header jpeg(Bytes b)
{
    Header h;
    h.kind = Kind::Jpeg;
    bool scanned = false;
    std::size_t at = 2;
    for (;;) {
        at = b.find('\xFF', at);
        while (at != Bytes::npos && at < b.size() && byteAt(b, at) == 0xFF)
            ++at;
        if (at == Bytes::npos || at >= b.size())
            return h;
        const unsigned marker = byteAt(b, at++);
        if (marker == 0xD9) {
            h.complete = scanned && h.sizeRead;
            return h;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (at + 2 > b.size())
            return h;
        const std::size_t length = bigEndian16(b, at);
        if (length < 2 || at + length > b.size())
            return h;
        if (isFrameHeader(marker) && length >= 7 && !h.sizeRead) {
            h.sizeRead = true;
            h.height = bigEndian16(b, at + 3);
            h.width = bigEndian16(b, at + 5);
        }
        at += length;
        if (marker != 0xDA)
            continue;
        scanned = true;
        for (;;) {
            at = b.find('\xFF', at);
            if (at == Bytes::npos || at + 1 >= b.size())
                return h;
            const unsigned next = byteAt(b, at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                at += 1;
            else
                break;
        }
    }
}

// Uncompressed rows are padded to four bytes and follow at the data offset;
// the decoder reads a short file as far as it goes and leaves the rest black.
Header bmp(Bytes b)
{
    Header h;
    h.kind = Kind::Bmp;
    if (b.size() < 18)
        return h;
    const std::uint32_t infoSize = littleEndian32(b, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12 && b.size() >= 26) {
        width = littleEndian16(b, 18);
        height = littleEndian16(b, 20);
        bits = littleEndian16(b, 24);
    } else if (infoSize >= 40 && b.size() >= 34) {
        width = static_cast<std::int32_t>(littleEndian32(b, 18));
        height = static_cast<std::int32_t>(littleEndian32(b, 22)); // below zero: rows top down
        bits = littleEndian16(b, 28);
        compression = littleEndian32(b, 30);
    } else {
        return h;
    }
    if (width < 0)
        return h;
    h.sizeRead = true;
    h.width = width;
    h.height = std::llabs(height);

    constexpr std::uint32_t Uncompressed = 0, BitFields = 3, AlphaBitFields = 6;
    h.complete = true;
    if (compression == Uncompressed || compression == BitFields || compression == AlphaBitFields) {
        const std::uint64_t offset = littleEndian32(b, 10);
        const std::uint64_t rowBytes = (std::uint64_t(h.width) * bits + 31) / 32 * 4;
        const std::uint64_t lastRowBytes = (std::uint64_t(h.width) * bits + 7) / 8; // its padding may be left off
        const std::uint64_t available = offset < b.size() ? b.size() - offset : 0;
        const auto rowsBefore = std::uint64_t(h.height) - 1;
        h.complete = h.height == 0
            || (available >= lastRowBytes && (rowsBefore == 0 || rowBytes <= (available - lastRowBytes) / rowsBefore));
    }
    return h;
}

} // namespace

Header readHeader(Bytes bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return png(bytes);
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return jpeg(bytes);
    if (startsWith(bytes, "BM"))
        return bmp(bytes);
    return {};
}

} // namespace picture
