#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers as picture files store them; the caller has checked that the bytes
// are there.
namespace picture {

inline unsigned byteAt(std::string_view b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]);
}

inline std::uint32_t bigEndian16(std::string_view b, std::size_t at)
{
    return byteAt(b, at) << 8 | byteAt(b, at + 1);
}

inline std::uint32_t bigEndian32(std::string_view b, std::size_t at)
{
    return bigEndian16(b, at) << 16 | bigEndian16(b, at + 2);
}

inline std::uint32_t littleEndian16(std::string_view b, std::size_t at)
{
    return byteAt(b, at) | byteAt(b, at + 1) << 8;
}

inline std::uint32_t littleEndian32(std::string_view b, std::size_t at)
{
    return littleEndian16(b, at) | littleEndian16(b, at + 2) << 16;
}

} // namespace picture
