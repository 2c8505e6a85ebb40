#include "PictureHeader.h"

#include "ByteOrder.h"
#include "FileParts.h"
#include "RunLength.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace picture {
namespace {

using Bytes = std::string_view;

bool startsWith(Bytes b, Bytes prefix)
{
    return b.substr(0, prefix.size()) == prefix;
}

// The PNG decoder checks every chunk and refuses a file cut between two
// chunks itself; a chunk that runs past the end it reads for as long as its
// length says, so the file is refused here.
Header png(Bytes b)
{
    Header h;
    h.kind = Kind::Png;
    if (b.size() < 33 || b.substr(12, 4) != "IHDR")
        return h;
    h.sizeRead = true;
    h.width = bigEndian32(b, 16);
    h.height = bigEndian32(b, 20);

    bool transparent = false;
    PngChunks chunks(b);
    FilePart chunk;
    PartStep step;
    while ((step = chunks.next(chunk)) == PartStep::Part) {
        transparent = transparent || chunk.type == "tRNS";
        if (chunk.type == "IEND")
            break;
    }
    h.complete = step != PartStep::CutShort;

    // The formats the decoder gives: 64 bits a pixel from 16-bit samples;
    // grey and palette pictures 8 (32 with a transparent colour); the rest
    // 32, without alpha only for 8-bit RGB without a transparent colour.
    const unsigned depth = byteAt(b, 24), colourType = byteAt(b, 25);
    constexpr unsigned Grey = 0, Rgb = 2, Palette = 3;
    if (depth == 16)
        h.decodedBitsPerPixel = 64;
    else if (colourType == Grey || colourType == Palette)
        h.decodedBitsPerPixel = transparent ? 32 : 8;
    h.decodedOpaque = depth == 8 && colourType == Rgb && !transparent;
    return h;
}

bool isFrameHeader(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(unsigned marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The coefficients of every 8 x 8 block of every component (64 of 2 bytes
// each), which the decoder keeps whole while it reads a picture sent in more
// than one scan. Each component is sampled by its factors against the
// largest, its blocks rounded up to whole units of its factors.
std::int64_t coefficientBytes(Bytes frame, std::int64_t width, std::int64_t height)
{
    if (frame.size() < 6)
        return 0; // no frame header: refused for that
    const unsigned count = byteAt(frame, 5);
    if (frame.size() < 6 + 3 * std::size_t(count))
        return 0;
    unsigned maxH = 1, maxV = 1;
    for (unsigned c = 0; c < count; ++c) {
        maxH = std::max(maxH, byteAt(frame, 7 + 3 * c) >> 4);
        maxV = std::max(maxV, byteAt(frame, 7 + 3 * c) & 15);
    }
    const auto blocks = [](std::int64_t pixels, unsigned factor, unsigned maxFactor) {
        const std::int64_t sampled = (pixels * std::max(factor, 1u) + maxFactor - 1) / maxFactor;
        const std::int64_t unit = std::max(factor, 1u);
        return ((sampled + 7) / 8 + unit - 1) / unit * unit;
    };
    std::int64_t bytes = 0;
    for (unsigned c = 0; c < count; ++c) {
        const unsigned factors = byteAt(frame, 7 + 3 * c);
        bytes += blocks(width, factors >> 4, maxH) * blocks(height, factors & 15, maxV) * 128;
    }
    return bytes;
}

// The orientation in an Exif segment's TIFF data, as the decoder reads it:
// the first orientation entry (one short, 1 to 8) of the first directory
// that has one, following at most ten directories; 1 when there is none.
int exifOrientation(Bytes exif)
{
    const Bytes tiff = exif.substr(6);
    if (tiff.size() < 8)
        return 1;
    const bool little = tiff.substr(0, 2) == "II";
    if (!little && tiff.substr(0, 2) != "MM")
        return 1;
    const auto at16 = [&](std::size_t at) { return little ? littleEndian16(tiff, at) : bigEndian16(tiff, at); };
    const auto at32 = [&](std::size_t at) { return little ? littleEndian32(tiff, at) : bigEndian32(tiff, at); };
    if (at16(2) != 42)
        return 1;
    std::uint64_t directory = at32(4);
    for (int n = 0; n < 10 && directory != 0; ++n) {
        if (directory + 2 > tiff.size())
            return 1;
        const unsigned entries = at16(directory);
        for (unsigned e = 0; e < entries; ++e) {
            const std::uint64_t entry = directory + 2 + 12 * std::uint64_t(e);
            if (entry + 12 > tiff.size())
                return 1;
            if (at16(entry) == 0x0112) {
                const unsigned value = at16(entry + 8);
                return at16(entry + 2) == 3 && at32(entry + 4) == 1 && value >= 1 && value <= 8 ? int(value) : 1;
            }
        }
        const std::uint64_t next = directory + 2 + 12 * std::uint64_t(entries);
        if (next + 4 > tiff.size())
            return 1;
        directory = at32(next);
    }
    return 1;
}

// Walks the segments from the start of image to the end-of-image marker: the
// frame header gives the size; the image is complete when the end marker
// follows the last scan.
Header jpeg(Bytes b)
{
    Header h;
    h.kind = Kind::Jpeg;
    bool progressive = false;
    bool firstApp1 = true;
    std::string frame; // a copy: small, and read once the walk is over
    JpegSegments segments(b);
    FilePart segment;
    PartStep step;
    while ((step = segments.next(segment)) == PartStep::Part) {
        const unsigned marker = segment.marker;
        const Bytes data = segment.data;
        if (isFrameHeader(marker) && data.size() >= 6 && !h.sizeRead) {
            h.sizeRead = true;
            h.height = bigEndian16(data, 1);
            h.width = bigEndian16(data, 3);
            progressive = isProgressive(marker);
            frame = data;
        }
        if (marker == 0xE1 && firstApp1) {
            firstApp1 = false;
            h.mayBeTurned = data.substr(0, 6) == Bytes("Exif\0\0", 6);
            if (h.mayBeTurned)
                h.orientation = exifOrientation(data);
        }
        if (marker == 0xDA)
            ++h.scans;
    }
    h.complete = step == PartStep::End && h.scans > 0 && h.sizeRead;
    if (progressive || h.scans > 1)
        h.decoderBytes = coefficientBytes(frame, h.width, h.height);
    const unsigned components = frame.size() > 5 ? byteAt(frame, 5) : 3;
    h.decodedBitsPerPixel = components == 1 ? 8 : 32;
    h.decodedOpaque = components != 1;
    return h;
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
    // Palette pictures decode to 8 bits a pixel, the others to 32: with alpha
    // where a version 4 or 5 header gives an alpha mask for bit fields (of
    // 16 bits a pixel as of 32), or the usual one for 32 bits uncompressed;
    // else without.
    constexpr std::uint32_t Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
    const std::uint32_t alphaMask = infoSize >= 108 && b.size() >= 14 + 56 ? littleEndian32(b, 14 + 52) : 0;
    const bool alpha = alphaMask != 0
        && (compression == BitFields || compression == AlphaBitFields
            || (compression == Uncompressed && bits == 32 && alphaMask == 0xFF000000));
    h.decodedBitsPerPixel = bits <= 8 ? 8 : 32;
    h.decodedOpaque = bits > 8 && !alpha;

    const std::uint64_t offset = littleEndian32(b, 10);
    const Bytes data = offset < b.size() ? b.substr(offset) : Bytes();
    h.complete = true;
    if (compression == Uncompressed || compression == BitFields || compression == AlphaBitFields) {
        const std::uint64_t rowBytes = (std::uint64_t(h.width) * bits + 31) / 32 * 4;
        const std::uint64_t lastRowBytes = (std::uint64_t(h.width) * bits + 7) / 8; // its padding may be left off
        const std::uint64_t available = data.size();
        const auto rowsBefore = std::uint64_t(h.height) - 1;
        h.complete = h.height == 0
            || (available >= lastRowBytes && (rowsBefore == 0 || rowBytes <= (available - lastRowBytes) / rowsBefore));
    } else if ((compression == Rle8 && bits == 8) || (compression == Rle4 && bits == 4)) {
        h.complete = h.height == 0 || runLengthComplete(data, h.height, compression == Rle4);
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
