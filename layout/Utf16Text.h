#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace layout {

// UTF-16 text (of a file that starts with a UTF-16 byte-order mark) and the
// 8-bit form in which the layout file's text is searched and changed: UTF-8,
// where a surrogate without its partner is written as the three bytes it
// would have on its own (as in WTF-8). So any sequence of 16-bit units, well
// formed or not, turns into bytes and back unchanged, and the bytes the file
// format looks for (CR, LF, "[", "]", "=", ";", "#", blanks, quotes) stand
// exactly where their units stood. Header-only: the layout file's fuzzer
// builds from its few sources.
namespace utf16 {

inline std::uint16_t unitAt(std::string_view bytes, std::size_t at, bool bigEndian)
{
    const auto byte = [&](std::size_t i) { return std::uint16_t(static_cast<unsigned char>(bytes[i])); };
    return bigEndian ? std::uint16_t(byte(at) << 8 | byte(at + 1)) : std::uint16_t(byte(at + 1) << 8 | byte(at));
}

inline void appendUnit(std::string &out, std::uint16_t unit, bool bigEndian)
{
    const char high = char(unit >> 8), low = char(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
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

// The units of `bytes` (two bytes each; an odd last byte is left out) in the
// 8-bit form.
inline std::string toBytes(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const std::size_t end = bytes.size() & ~std::size_t{1};
    for (std::size_t at = 0; at < end; at += 2) {
        const std::uint16_t unit = unitAt(bytes, at, bigEndian);
        if (unit >= 0xD800 && unit < 0xDC00 && at + 4 <= end) {
            const std::uint16_t next = unitAt(bytes, at + 2, bigEndian);
            if (next >= 0xDC00 && next < 0xE000) {
                appendUtf8(out, 0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                at += 2;
                continue;
            }
        }
        appendUtf8(out, unit);
    }
    return out;
}

// The 8-bit form back in units: what toBytes made gives back the same units.
// A byte that starts no sequence of that form (text put in that was not
// UTF-8) becomes U+FFFD, the replacement character.
inline void appendAsUnits(std::string &out, std::string_view text, bool bigEndian)
{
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
            appendUnit(out, std::uint16_t(0xD800 + ((code - 0x10000) >> 10)), bigEndian);
            appendUnit(out, std::uint16_t(0xDC00 + ((code - 0x10000) & 0x3FF)), bigEndian);
        } else {
            appendUnit(out, std::uint16_t(code), bigEndian);
        }
        at += length;
    }
}

} // namespace utf16
} // namespace layout
