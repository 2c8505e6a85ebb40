#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace layout {

// A block of bytes with one owner, left as it is when made (not zero-filled):
// a file is read straight into it, so a large one costs one copy from the
// system and no pass of zeros before it. Moved, never copied.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size)
        : m_data(size ? std::make_unique_for_overwrite<char[]>(size) : nullptr), m_size(size)
    {
    }
    ByteBuffer(ByteBuffer &&other) noexcept : m_data(std::move(other.m_data)), m_size(other.m_size) { other.m_size = 0; }
    ByteBuffer &operator=(ByteBuffer &&other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        other.m_size = 0;
        return *this;
    }

    char *data() { return m_data.get(); }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

} // namespace layout
