#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace layout {

// A block of bytes with one owner, left as it is when made (not zero-filled):
// a file is read straight into it, so a large one costs one copy from the
// system and no pass of zeros before it. Moved, never copied.
//
// The memory comes from new[], or from whoever made the buffer with its own
// way of giving it back (the file layer maps a large one in large pages).
class ByteBuffer {
public:
    using Release = void (*)(char *data, std::size_t size);

    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size) : ByteBuffer(size ? new char[size] : nullptr, size, &releaseArray) {}
    // Takes over `size` bytes at `data`, which `release` gives back.
    ByteBuffer(char *data, std::size_t size, Release release) : m_data(data), m_size(size), m_release(release) {}
    ByteBuffer(ByteBuffer &&other) noexcept { swap(other); }
    ByteBuffer &operator=(ByteBuffer &&other) noexcept
    {
        ByteBuffer(std::move(other)).swap(*this);
        return *this;
    }
    ~ByteBuffer()
    {
        if (m_data)
            m_release(m_data, m_size);
    }

    static ByteBuffer copyOf(std::string_view bytes)
    {
        ByteBuffer copy(bytes.size());
        if (!bytes.empty())
            std::memcpy(copy.data(), bytes.data(), bytes.size());
        return copy;
    }

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data, m_size}; }

private:
    static void releaseArray(char *data, std::size_t) { delete[] data; }

    void swap(ByteBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_release, other.m_release);
    }

    char *m_data = nullptr;
    std::size_t m_size = 0;
    Release m_release = &releaseArray;
};

} // namespace layout
