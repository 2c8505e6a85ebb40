#include "PictureHeader.h"

#include <algorithm>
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

// Every chunk that the PNG format calls critical (its type starts with a
// capital letter) is given to the decoder, which refuses the ones it does not
// know. Of the ancillary ones, which a decoder may leave out by the format's
// own rule, only those that this program's decoder reads for the picture are
// given, each once: transparency, colour space and gamma, significant bits,
// pixel size and offset. Text chunks (tEXt, zTXt, iTXt) would be unpacked in
// full, however large, and the rest are never read.
bool keptAncillary(Bytes type)
{
    for (Bytes kept : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "pHYs", "oFFs"}) {
        if (type == kept)
            return true;
    }
    return false;
}

// Parts of `b` given to the decoder, joined where they touch.
void give(std::vector<Bytes> &parts, Bytes part)
{
    if (part.empty())
        return;
    if (!parts.empty() && parts.back().data() + parts.back().size() == part.data())
        parts.back() = Bytes(parts.back().data(), parts.back().size() + part.size());
    else
        parts.push_back(part);
}

// The PNG decoder checks every chunk and refuses a cut-off file itself.
Header png(Bytes b)
{
    Header h;
    h.kind = Kind::Png;
    if (b.size() < 33 || b.substr(12, 4) != "IHDR") {
        h.decoderInput = {b};
        return h;
    }
    h.sizeRead = true;
    h.width = bigEndian32(b, 16);
    h.height = bigEndian32(b, 20);
    h.complete = true;

    give(h.decoderInput, b.substr(0, 8));
    bool transparent = false;
    std::vector<Bytes> given;
    std::size_t at = 8;
    while (at < b.size()) {
        const std::size_t left = b.size() - at;
        if (left < 12 || bigEndian32(b, at) > left - 12) {
            give(h.decoderInput, b.substr(at)); // cut short: the decoder says so
            break;
        }
        const Bytes chunk = b.substr(at, 12 + bigEndian32(b, at));
        const Bytes type = chunk.substr(4, 4);
        const bool critical = (byteAt(type, 0) & 0x20) == 0;
        if (critical || (keptAncillary(type) && std::find(given.begin(), given.end(), type) == given.end())) {
            give(h.decoderInput, chunk);
            if (!critical)
                given.push_back(type);
        }
        transparent = transparent || type == "tRNS";
        at += chunk.size();
        if (type == "IEND")
            break;
    }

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

// What the decoder reads of the application segments: JFIF (APP0) and Adobe
// (APP14) for the colours, the first APP1 for the Exif orientation (the
// decoder reads it from the start of all APP1 data), and the pieces of an ICC
// profile (APP2, at most 255 by that format's rule). Comments and the other
// application segments, each copied whole by the decoder, are left out.
class SegmentChoice {
public:
    bool keep(unsigned marker, Bytes data)
    {
        if (marker == 0xFE)
            return false;
        if (marker < 0xE0 || marker > 0xEF || marker == 0xE0 || marker == 0xEE)
            return true;
        if (marker == 0xE1)
            return !m_app1++;
        if (marker == 0xE2 && data.substr(0, 12) == Bytes("ICC_PROFILE\0", 12))
            return m_iccPieces++ < 255;
        return false;
    }

private:
    int m_app1 = 0;
    int m_iccPieces = 0;
};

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

// Walks the segments from the start of image to the end-of-image marker: the
// frame header gives the size; the image is complete when the end marker
// follows the last scan. Scan data holds no marker: 0xFF is followed by a
// stuffed zero, a restart marker, or more 0xFF fill.
Header jpeg(Bytes b)
{
    Header h;
    h.kind = Kind::Jpeg;
    SegmentChoice choice;
    bool progressive = false;
    bool firstApp1 = true;
    Bytes frame;
    std::size_t givenFrom = 0; // the start of the bytes not yet given to the decoder
    const auto finish = [&](bool complete) {
        give(h.decoderInput, b.substr(givenFrom));
        h.complete = complete;
        if (progressive || h.scans > 1)
            h.decoderBytes = coefficientBytes(frame, h.width, h.height);
        const unsigned components = frame.size() > 5 ? byteAt(frame, 5) : 3;
        h.decodedBitsPerPixel = components == 1 ? 8 : 32;
        h.decodedOpaque = components != 1;
        return h;
    };
    std::size_t at = 2;
    for (;;) {
        at = b.find('\xFF', at);
        while (at != Bytes::npos && at < b.size() && byteAt(b, at) == 0xFF)
            ++at;
        if (at == Bytes::npos || at >= b.size())
            return finish(false);
        const std::size_t segment = at - 1;
        const unsigned marker = byteAt(b, at++);
        if (marker == 0xD9)
            return finish(h.scans > 0 && h.sizeRead);
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (at + 2 > b.size())
            return finish(false);
        const std::size_t length = bigEndian16(b, at);
        if (length < 2 || at + length > b.size())
            return finish(false);
        const Bytes data = b.substr(at + 2, length - 2);
        if (isFrameHeader(marker) && length >= 8 && !h.sizeRead) {
            h.sizeRead = true;
            h.height = bigEndian16(b, at + 3);
            h.width = bigEndian16(b, at + 5);
            progressive = isProgressive(marker);
            frame = data;
        }
        if (marker == 0xE1 && firstApp1) {
            firstApp1 = false;
            h.mayBeTurned = data.substr(0, 6) == Bytes("Exif\0\0", 6);
        }
        if (!choice.keep(marker, data)) {
            give(h.decoderInput, b.substr(givenFrom, segment - givenFrom));
            givenFrom = at + length;
        }
        at += length;
        if (marker != 0xDA)
            continue;
        ++h.scans;
        for (;;) {
            at = b.find('\xFF', at);
            if (at == Bytes::npos || at + 1 >= b.size())
                return finish(false);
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

// Run-length coded rows (RLE8, RLE4) come as pairs: a count and a colour, or
// a zero and an escape: 0 ends a row, 1 ends the picture, 2 moves by the two
// bytes that follow, 3 and up give that many pixels as they are, padded to an
// even number of bytes. The picture is complete when its end (or the end of
// its last row) comes before the end of the file and nothing runs past it.
bool runLengthComplete(Bytes data, std::int64_t height, bool fourBit)
{
    std::size_t at = 0;
    std::int64_t row = 0;
    while (at + 2 <= data.size()) {
        const unsigned count = byteAt(data, at), escape = byteAt(data, at + 1);
        at += 2;
        if (count != 0)
            continue;
        if (escape == 1)
            return true;
        if (escape == 0) {
            if (++row >= height)
                return true;
        } else if (escape == 2) {
            if (at + 2 > data.size())
                return false;
            at += 2;
        } else {
            const std::size_t bytes = fourBit ? (escape + 1) / 2 : escape;
            if (bytes > data.size() - at)
                return false;
            at += bytes + (bytes & 1);
        }
    }
    return false;
}

// Uncompressed rows are padded to four bytes and follow at the data offset;
// the decoder reads a short file as far as it goes and leaves the rest black.
Header bmp(Bytes b)
{
    Header h;
    h.kind = Kind::Bmp;
    h.decoderInput = {b};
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
    // Palette pictures decode to 8 bits a pixel; 16 and 24 bits to 32 without
    // alpha; 32 bits may carry alpha.
    h.decodedBitsPerPixel = bits <= 8 ? 8 : 32;
    h.decodedOpaque = bits == 16 || bits == 24;

    constexpr std::uint32_t Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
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
    Header unknown;
    unknown.decoderInput = {bytes};
    return unknown;
}

} // namespace picture
