#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace layout {

// UTF-16 text (of a file that starts with a UTF-16 byte-order mark), searched
// in its own units, and the UTF-8 in which its names and values come and go:
// a surrogate without its partner is written as the three bytes it would have
// on its own (as in WTF-8), so any sequence of units, well formed or not,
// turns into bytes and back unchanged. Header-only: the layout file's fuzzer
// builds from its few sources.
namespace utf16 {

// Whether a file of this order holds its units in another order than this
// machine's (it is then swapped to this machine's while it is worked on).
inline bool isSwapped(bool bigEndian)
{
    return bigEndian != (std::endian::native == std::endian::big);
}

// Swaps the two bytes of each unit in `size` bytes (an even number).
inline void swapUnits(char *data, std::size_t size)
{
    for (std::size_t at = 0; at + 1 < size; at += 2)
        std::swap(data[at], data[at + 1]);
}

inline void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The units in UTF-8, a pair as its character, any other surrogate alone.
inline std::string toUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t at = 0; at < units.size(); ++at) {
        const std::uint16_t unit = units[at];
        if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < units.size()) {
            const std::uint16_t next = units[at + 1];
            if (next >= 0xDC00 && next < 0xE000) {
                appendUtf8(out, 0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++at;
                continue;
            }
        }
        appendUtf8(out, unit);
    }
    return out;
}

// UTF-8 in units: what toUtf8 made gives back the same units. A byte that
// starts no sequence of that form (text put in that was not UTF-8) becomes
// U+FFFD, the replacement character.
inline std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(text[i])); };
    const auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t lead = byte(at);
        std::uint32_t code = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead < 0xE0 && continues(at + 1)) {
            code = (lead & 0x1F) << 6 | (byte(at + 1) & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continues(at + 1) && continues(at + 2)) {
            code = (lead & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
            length = code >= 0x800 ? 3 : 1;
        } else if (lead >= 0xF0 && lead < 0xF5 && continues(at + 1) && continues(at + 2) && continues(at + 3)) {
            code = (lead & 0x07) << 18 | (byte(at + 1) & 0x3F) << 12 | (byte(at + 2) & 0x3F) << 6 | (byte(at + 3) & 0x3F);
            length = code >= 0x10000 && code < 0x110000 ? 4 : 1;
        }
        if (length == 1 && lead >= 0x80)
            code = 0xFFFD; // an overlong or cut sequence, or a byte no sequence starts with
        if (code >= 0x10000) {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += char16_t(code);
        }
        at += length;
    }
    return out;
}

} // namespace utf16
} // namespace layout
