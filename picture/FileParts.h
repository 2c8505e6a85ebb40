#pragma once

#include <cstddef>
#include <string_view>

// The parts of a PNG file (chunks) and of a JPEG file (segments), walked one
// after the other. A part is given only when all of it lies within the file:
// a length that runs past the end stops the walk as cut short, so nothing
// after it is ever read for a length the file does not hold.
namespace picture {

struct FilePart {
    std::size_t begin = 0;  // where it starts in the file
    std::size_t end = 0;    // one past its last byte
    unsigned marker = 0;    // JPEG: the marker; PNG: 0
    std::string_view type;  // PNG: the four letters of its type
    std::string_view data;  // what its length covers
};

enum class PartStep { Part, End, CutShort };

// From just after the 8-byte signature. End: the file ends where a chunk ends.
class PngChunks {
public:
    explicit PngChunks(std::string_view file) : m_file(file) {}
    PartStep next(FilePart &chunk);

private:
    std::string_view m_file;
    std::size_t m_at = 8;
};

// From just after the start-of-image marker. A segment runs from its marker
// (the last 0xFF before it: fill bytes before that are left where they are)
// to the end of its length; a scan's coded data, which follows its header,
// belongs to no segment and is stepped over. Markers without a length (the
// restart markers, TEM) are given as segments with no data. End: the
// end-of-image marker, given in `segment`.
class JpegSegments {
public:
    explicit JpegSegments(std::string_view file) : m_file(file) {}
    PartStep next(FilePart &segment);

private:
    std::string_view m_file;
    std::size_t m_at = 2;
    bool m_inScan = false;
};

} // namespace picture
