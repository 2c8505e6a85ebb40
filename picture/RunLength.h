#pragma once

#include <cstdint>
#include <string_view>

namespace picture {

// Whether the run-length coded rows of a BMP (RLE8, or RLE4 when `fourBit`)
// in `data` reach their end: the end-of-picture code, or the end of the
// last of `height` rows, before the data ends and with nothing running past
// it. The decoder draws the rows a cut-off file lacks black without a word.
bool runLengthComplete(std::string_view data, std::int64_t height, bool fourBit);

} // namespace picture
