#pragma once

#include "ByteBuffer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// The layout file's INI text held in memory: read by section and key, updated
// key by key, and turned back into bytes. The text is taken as bytes: any
// byte value, valid UTF-8 or not, passes through unchanged.
//
// The encoding follows the byte-order mark the file starts with. Without one
// the bytes are the text (the system's code page: UTF-8 on Linux, the ANSI
// code page on Windows); a UTF-8 mark is kept as the first bytes of the text.
// A file that starts with a UTF-16 mark (LE, as Windows' Notepad saves
// "Unicode", or BE) is read as UTF-16: its text is searched and changed in
// its own 16-bit units, where the file's bytes lie (swapped there to this
// machine's order and back as they are written out), so it costs no more
// memory than its bytes, whatever its script. Names and values then go in and
// come out as UTF-8 (see Utf16Text.h, which keeps even a broken sequence of
// units as it is); the mark, every unit no write touches and an odd last byte
// stay as they were.
//
// Lines end in CR LF, LF or a lone CR. A line whose first non-blank byte is
// "[" and which holds a "]" opens a section, named by the text up to the first
// "]" with blanks trimmed (anything after that "]" is ignored);
// a "[" without a "]" opens nothing and the line is ignored. A line
// "key=value" belongs to the section above it, and so does a line without
// "=", as Windows' profile reader reads it: a key, the whole line, without a
// value, which reads as missing (the caller's default) and hides any later
// line of the same key. Lines before the first section, lines whose key is empty and
// lines starting with ";" or "#" are ignored. Section and key names match
// without regard to ASCII case. Blanks are what that reader trims: space,
// tab, vertical tab (0x0B) and form feed (0x0C); around the key, the "=" and
// the value, before a "[" and inside "[ ]" they carry no meaning. A value enclosed in one matching pair of double or single quotes
// reads as what is inside them (`Left="65"` is 65, `Caption='PC1'` is PC1);
// a lone or unmatched quote is part of the value; nothing else is unquoted or
// unescaped. The first of repeated sections or keys is the one that counts,
// for reads and for writes. A value is read as at most the first
// MaxValueLength bytes of what is left.
//
// Writing: a present key keeps its line, its spelling and the blanks before
// its value; only the value (with its quotes, and any blanks after it) is
// replaced, and a value is written without quotes; a key line without "="
// gets one after its key, then the value. A missing
// key is added as "key=value" right after the last key line of its section
// (or after the section's header); a missing section goes at the end of the
// text. Every other line keeps its bytes and its line end; new lines end in
// CR LF, and a last line without a line end gets CR LF before anything is
// added after it. Names and values are written as given: they should hold no
// line ends, keys no "=", section names no "]", values no blanks at either
// end.
//
// Nothing is indexed: every call searches the text from the top, looking only
// at the lines of the sections it needs. The calls that take many keys at
// once (`read`, `write`) search the text once for all of them, so a file of
// any size costs one pass, whatever else it holds.
//
// A write keeps the text it was given and notes its changes beside it: the
// text stays one block, and `writeOut` hands out the new file as the
// unchanged runs of that block between the new bytes, so a large file is
// written out without first being copied whole. The next write (or a read
// after a write) puts the changes in first.
class IniDocument {
public:
    static constexpr std::size_t MaxValueLength = 2047;

    struct Key {
        std::string_view section;
        std::string_view key;
    };
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };

    // How the file's bytes hold its text.
    enum class Encoding {
        Bytes,   // no byte-order mark: the system's code page
        Utf8,    // a UTF-8 mark
        Utf16LE, // a UTF-16 mark, little-endian (FF FE)
        Utf16BE, // a UTF-16 mark, big-endian (FE FF)
    };

    IniDocument() = default;
    explicit IniDocument(std::string_view bytes) : IniDocument(ByteBuffer::copyOf(bytes)) {}
    // Takes the bytes over, without copying them.
    explicit IniDocument(ByteBuffer &&bytes);
    IniDocument(const IniDocument &other);
    IniDocument &operator=(const IniDocument &other);
    IniDocument(IniDocument &&) noexcept = default;
    IniDocument &operator=(IniDocument &&) noexcept = default;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // The value by the integer text conversion, or `fallback` when the key is
    // missing or its value does not convert.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // Each key's value as readString reads it, or nothing when it is missing.
    std::vector<std::optional<std::string>> read(std::span<const Key> keys) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    // The same as writing each entry in turn with writeString.
    void write(std::span<const Entry> entries);

    Encoding encoding() const { return m_encoding; }
    // Whether names and values are UTF-8 whatever the system (a file with a
    // mark), rather than in the system's code page.
    bool textIsUtf8() const { return m_encoding != Encoding::Bytes; }

    // The file's bytes, in one string of their own.
    std::string bytes() const;
    // The file's size in bytes.
    std::uint64_t size() const;
    // Hands the file's bytes to `sink` in order, as consecutive runs that
    // hold only during the call: without copying the text (a UTF-16 file of
    // the other byte order than this machine's passes through a buffer of a
    // megabyte, swapped there). Stops at the first call that returns false;
    // returns whether every call returned true.
    using Sink = std::function<bool(std::span<const std::string_view>)>;
    bool writeOut(const Sink &sink) const;

private:
    // `length` bytes of the text from `offset` give way to `bytes` (in the
    // text's units).
    struct Change {
        std::size_t offset;
        std::size_t length;
        std::string bytes;
    };

    bool isUtf16() const { return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE; }
    // A UTF-16 file of the other byte order than this machine's.
    bool isSwapped() const;
    // The text's bytes: for a UTF-16 file its units, in this machine's
    // order, the mark first, without an odd last byte.
    std::string_view text() const;
    // The text as runs of bytes: the unchanged runs of m_text between the
    // noted changes.
    std::vector<std::string_view> textPieces() const;
    // read and write in the text's own units: char, or char16_t for UTF-16.
    template<typename Unit>
    std::vector<std::optional<std::string>> readIn(std::span<const Key> keys) const;
    template<typename Unit>
    void writeIn(std::span<const Entry> entries);
    // Puts the noted changes into m_text.
    void applyChanges();
    // The text with the noted changes, for a read after a write.
    IniDocument withChangesApplied() const;

    Encoding m_encoding = Encoding::Bytes;
    ByteBuffer m_text;             // the file's bytes as read, or the text with earlier changes put in
    std::vector<Change> m_changes; // by offset, none overlapping
    std::string m_tail;            // after the end of the text
    std::string m_oddByte;         // a UTF-16 file's odd last byte, if any
};

} // namespace layout
