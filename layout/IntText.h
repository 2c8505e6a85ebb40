#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace layout {

// The one rule by which the count field and the layout file's integers become
// 32-bit signed integers. Accepts leading spaces (code 32 only), then either an
// optional sign and decimal digits, or, unsigned, a hexadecimal number after
// "$", "x", "X", "0x" or "0X". Nothing may follow the digits. A leading zero is
// not octal. Hexadecimal reads up to eight significant digits as a 32-bit
// two's-complement value ($FFFFFFFF is -1).
std::optional<std::int32_t> textToInt(std::string_view text);

// Decimal text: "-" before a negative value, no "+", no leading zeros.
std::string intToText(std::int32_t value);

} // namespace layout
