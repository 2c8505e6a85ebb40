/*
 * Turns text into 32-bit signed integers and back. textToInt skips leading spaces, chooses the
 * base from the prefix and passes the remaining digits to parseHex or parseDecimal, whose nullopt
 * it returns as its own. Both helpers test the range digit by digit, so input of any length is
 * handled.
 */
#include "IntText.h"

#include <limits>

namespace layout {
namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    // A bare prefix such as "$" or "0x" arrives here as empty text.
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        // Leading zeros are not counted: "$000000001F" gives 31, while a ninth significant digit,
        // which would shift the first out of value, is refused.
        if (value != 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value); // eight digits wrap to a negative value
}

std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    // Accumulate the magnitude; the negative range reaches one further.
    const std::int64_t limit = negative ? std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps magnitude far inside 64 bits. "-2147483648" passes;
        // "2147483648" does not.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<std::int32_t> textToInt(std::string_view text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    switch (text.front()) {
    case '$':
    case 'x':
    case 'X':
        return parseHex(text.substr(1));
    // After a sign only decimal digits pass, so "-$1F" fails at the "$".
    case '+':
        return parseDecimal(text.substr(1), false);
    case '-':
        return parseDecimal(text.substr(1), true);
    case '0':
        if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X'))
            return parseHex(text.substr(2));
        break;
    default:
        break;
    }
    return parseDecimal(text, false);
}

std::string intToText(std::int32_t value)
{
    return std::to_string(value);
}

} // namespace layout
