#include "DecoderBytes.h"

#include "FileParts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace picture {
namespace {

using Bytes = std::string_view;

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

// Moves kept runs of the buffer down to where the kept bytes end so far. A
// run is only ever moved towards the front, onto bytes already walked.
class Compactor {
public:
    explicit Compactor(std::span<char> file) : m_file(file) {}
    void keep(std::size_t begin, std::size_t end)
    {
        if (begin != m_size)
            std::memmove(m_file.data() + m_size, m_file.data() + begin, end - begin);
        m_size += end - begin;
    }
    std::size_t size() const { return m_size; }

private:
    std::span<char> m_file;
    std::size_t m_size = 0;
};

// A PNG colour profile comes packed; the decoder unpacks it up to its own
// bound on any chunk's memory, and its caller keeps a copy. Packed data
// unpacks to at most 1032 times its size.
constexpr std::uint64_t MaxUnpackedProfile = 8000000;
constexpr std::uint64_t MaxDeflateRatio = 1032;

DecoderBytes png(std::span<char> file)
{
    const Bytes b(file.data(), file.size());
    Compactor kept(file);
    kept.keep(0, 8);
    std::vector<std::string> given; // copies: a kept chunk's bytes may be moved over later
    std::size_t largest = 0;
    std::uint64_t profile = 0; // unpacked
    PngChunks chunks(b);
    FilePart chunk;
    while (chunks.next(chunk) == PartStep::Part) {
        const bool critical = (static_cast<unsigned char>(chunk.type[0]) & 0x20) == 0;
        const bool keep = critical || (keptAncillary(chunk.type) && std::find(given.begin(), given.end(), chunk.type) == given.end());
        if (keep && !critical) {
            given.emplace_back(chunk.type);
            largest = std::max(largest, chunk.data.size());
        }
        if (keep && chunk.type == "iCCP")
            profile = std::min<std::uint64_t>(MaxUnpackedProfile, MaxDeflateRatio * std::uint64_t(chunk.data.size()));
        const bool last = chunk.type == "IEND";
        // The type is read before the move: the move may write over it.
        if (keep)
            kept.keep(chunk.begin, chunk.end);
        if (last)
            break;
    }
    return {kept.size(), std::int64_t(largest + 2 * profile)};
}

// The segments kept, each with the coded data that follows a scan's header.
// What lies between two other segments (fill bytes, or bytes the decoder
// would step over with a warning) is left out with them: joined to what was
// kept before a left-out segment, such bytes could read as a new marker.
DecoderBytes jpeg(std::span<char> file)
{
    const Bytes b(file.data(), file.size());
    Compactor kept(file);
    kept.keep(0, 2); // the start of image
    SegmentChoice choice;
    std::int64_t copied = 0;
    std::size_t gapFrom = 2; // the end of the last segment
    bool scanData = false;   // what follows it is a scan's coded data
    JpegSegments segments(b);
    FilePart segment;
    PartStep step;
    while ((step = segments.next(segment)) != PartStep::CutShort) {
        if (scanData)
            kept.keep(gapFrom, segment.begin);
        if (step == PartStep::End || choice.keep(segment.marker, segment.data)) {
            if (segment.marker == 0xE1 || segment.marker == 0xE2)
                copied += 2 * std::int64_t(segment.data.size());
            kept.keep(segment.begin, segment.end);
        }
        if (step == PartStep::End)
            return {kept.size(), copied};
        gapFrom = segment.end;
        scanData = segment.marker == 0xDA;
    }
    // Cut short: coded data that runs to the end stays, as the decoder would
    // read it; a segment that runs past the end is left out with the bytes
    // before it.
    if (scanData)
        kept.keep(gapFrom, file.size());
    return {kept.size(), copied};
}

} // namespace

DecoderBytes keepDecoderBytes(std::span<char> file)
{
    const Bytes b(file.data(), file.size());
    if (b.starts_with("\x89PNG\r\n\x1A\n"))
        return png(file);
    if (b.starts_with("\xFF\xD8\xFF"))
        return jpeg(file);
    return {file.size(), 0};
}

} // namespace picture
