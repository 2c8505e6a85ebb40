// Fuzzes the integer text conversion against a second, deliberately simple
// reading of its rules, and checks that every 32-bit value survives
// intToText then textToInt.

#include "IntText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Aborts rather than returns, because the fuzzer treats an abort as a failing input; the text is
// printed first so that the case can be read.
void check(bool condition, const char *what, std::string_view text)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s for \"%.*s\"\n", what, int(text.size()), text.data());
        std::abort();
    }
}

bool allOf(std::string_view text, const char *digits)
{
    return !text.empty() && text.find_first_not_of(digits) == std::string_view::npos;
}

// Text of zeros alone gives an empty view: "0012" becomes "12" and "000" becomes "".
std::string_view withoutLeadingZeros(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// Leading spaces; then "$", "x", "X", "0x" or "0X" and at most eight
// significant hexadecimal digits, wrapping to negative; or an optional sign
// and decimal digits within the 32-bit range.
std::optional<std::int32_t> expectedValue(std::string_view text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    std::string_view hex;
    bool isHex = true;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        hex = text.substr(1);
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        hex = text.substr(2);
    else
        isHex = false;
    if (isHex) {
        // Leading zeros do not count, so "$0000000001" passes with one significant digit; a bare
        // "$" fails, since allOf() rejects empty text.
        if (!allOf(hex, "0123456789abcdefABCDEF") || withoutLeadingZeros(hex).size() > 8)
            return std::nullopt;
        // Eight digits at most fit 32 bits, so stoul has no overflow to throw on; the cast turns
        // FFFFFFFF into -1.
        return static_cast<std::int32_t>(std::stoul(std::string(hex), nullptr, 16));
    }

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!allOf(text, "0123456789"))
        return std::nullopt;
    const std::string_view digits = withoutLeadingZeros(text);
    // Ten digits are enough for 2147483648. Longer text is out of range and must not reach stoll,
    // which throws on overflow.
    if (digits.size() > 10)
        return std::nullopt;
    // Text of zeros alone is empty by now, and stoll throws on empty text, so 0 is given directly.
    long long magnitude = digits.empty() ? 0 : std::stoll(std::string(digits));
    const long long value = negative ? -magnitude : magnitude;
    // The sign is applied before the range is tested, so -2147483648 passes while 2147483648 does
    // not.
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    check(layout::textToInt(text) == expectedValue(text), "textToInt agrees", text);

    if (size >= 4) {
        std::int32_t value;
        // memcpy reads the bytes at any alignment, and every 32-bit pattern can come in this way.
        std::memcpy(&value, data, sizeof value);
        const std::string decimal = layout::intToText(value);
        check(decimal == std::to_string(value), "intToText is plain decimal", decimal);
        check(layout::textToInt(decimal) == value, "decimal round trip", decimal);
    }
    return 0;
}
