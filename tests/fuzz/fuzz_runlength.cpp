// Fuzzes the run-length walker of a BMP's RLE8 and RLE4 rows against a
// second, deliberately simple reading of the codes, one byte at a time. The
// input is the picture's height (two bytes, little-endian), a byte whose
// lowest bit says RLE4, then the coded rows.

#include "RunLength.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Reads the codes with a reader that fails at the end of the data: the
// picture is complete when its end code, or the end of its last row, is read
// whole.
bool expectedComplete(std::string_view data, std::int64_t height, bool fourBit)
{
    std::size_t next = 0;
    const auto take = [&](unsigned &byte) {
        if (next >= data.size())
            return false;
        byte = static_cast<unsigned char>(data[next++]);
        return true;
    };
    std::int64_t rows = 0;
    for (;;) {
        unsigned first = 0, second = 0, skipped = 0;
        if (!take(first) || !take(second))
            return false;
        if (first > 0)
            continue; // a run of `first` pixels of one colour
        if (second == 0 && ++rows >= height)
            return true;
        if (second == 1)
            return true;
        if (second == 2 && (!take(skipped) || !take(skipped)))
            return false;
        if (second >= 3) {
            unsigned bytes = fourBit ? (second + 1) / 2 : second;
            for (unsigned i = 0; i < bytes; ++i) {
                if (!take(skipped))
                    return false;
            }
            if (bytes % 2 == 1 && next < data.size())
                ++next; // the padding; the end of the data may fall in its place
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::int64_t height = data[0] | data[1] << 8;
    const bool fourBit = data[2] & 1;
    const std::string_view codes(reinterpret_cast<const char *>(data + 3), size - 3);
    if (height == 0)
        return 0; // a picture of no rows is not walked
    if (picture::runLengthComplete(codes, height, fourBit) != expectedComplete(codes, height, fourBit)) {
        std::fprintf(stderr, "check failed: the walker and the simple reading disagree\n");
        std::abort();
    }
    return 0;
}
