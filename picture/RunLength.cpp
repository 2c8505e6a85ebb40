#include "RunLength.h"

#include "ByteOrder.h"

namespace picture {

// The rows come as pairs: a count and a colour, or a zero and an escape: 0
// ends a row, 1 ends the picture, 2 moves by the two bytes that follow, 3 and
// up give that many pixels as they are, padded to an even number of bytes.
bool runLengthComplete(std::string_view data, std::int64_t height, bool fourBit)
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

} // namespace picture
