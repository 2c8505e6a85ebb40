/*
 * Each call to next reads one part at m_at, fills in its offsets and views into the file without
 * copying, and moves m_at past it. On CutShort the part passed in is left as it was. The PNG walk
 * gives IEND as an ordinary chunk, so a caller that wants to stop there must do so itself.
 */
#include "FileParts.h"

#include "ByteOrder.h"

namespace picture {

PartStep PngChunks::next(FilePart &chunk)
{
    if (m_at >= m_file.size())
        return PartStep::End;
    const std::size_t left = m_file.size() - m_at;
    // The 12 bytes are length, type and checksum. Subtracting them from left cannot wrap after the
    // first test: with 20 bytes left, a length of 8 passes and 9 is cut short.
    if (left < 12 || bigEndian32(m_file, m_at) > left - 12)
        return PartStep::CutShort;
    const std::size_t length = bigEndian32(m_file, m_at);
    chunk = {m_at, m_at + 12 + length, 0, m_file.substr(m_at + 4, 4), m_file.substr(m_at + 8, length)};
    m_at = chunk.end;
    return PartStep::Part;
}

// Scan data holds no marker: 0xFF is followed by a stuffed zero, a restart
// marker, or more 0xFF fill.
PartStep JpegSegments::next(FilePart &segment)
{
    const std::string_view b = m_file;
    if (m_inScan) {
        for (;;) {
            m_at = b.find('\xFF', m_at);
            if (m_at == std::string_view::npos || m_at + 1 >= b.size())
                return PartStep::CutShort;
            const unsigned next = byteAt(b, m_at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                m_at += 2;
            else if (next == 0xFF)
                m_at += 1;
            else
                break;
        }
        // m_at now rests on the marker's own 0xFF, so the search below finds it at once.
        m_inScan = false;
    }
    std::size_t at = b.find('\xFF', m_at);
    while (at != std::string_view::npos && at < b.size() && byteAt(b, at) == 0xFF)
        ++at;
    if (at == std::string_view::npos || at >= b.size())
        return PartStep::CutShort;
    const std::size_t begin = at - 1;
    const unsigned marker = byteAt(b, at++);
    if (marker == 0xD9) {
        segment = {begin, at, marker, {}, {}};
        m_at = at;
        return PartStep::End;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
        segment = {begin, at, marker, {}, {}};
        m_at = at;
        return PartStep::Part;
    }
    if (at + 2 > b.size())
        return PartStep::CutShort;
    const std::size_t length = bigEndian16(b, at);
    // The length counts its own two bytes: 16 means 14 of data, and below 2 the subtraction would
    // wrap.
    if (length < 2 || length > b.size() - at)
        return PartStep::CutShort;
    segment = {begin, at + length, marker, {}, b.substr(at + 2, length - 2)};
    m_at = segment.end;
    m_inScan = marker == 0xDA;
    return PartStep::Part;
}

} // namespace picture
