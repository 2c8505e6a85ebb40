#pragma once

#include "ByteBuffer.h"

#include <cstdint>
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
// UTF-8 (see Utf16Text.h, which keeps even a broken sequence of units as it
// is), and written back in UTF-16 of the same order, mark first. Names and
// values then go in and come out as UTF-8; an odd last byte of such a file
// stays its last byte.
//
// Lines end in CR LF, LF or a lone CR. A line whose first non-blank byte is
// "[" and which holds a "]" opens a section, named by the text up to the first
// "]" with blanks trimmed (anything after that "]" is ignored);
// a "[" without a "]" opens nothing and the line is ignored. A line
// "key=value" belongs to the section above it; lines before the first
// section, lines without "=", lines whose key is empty and lines starting with
// ";" or "#" are ignored. Section and key names match without regard to ASCII
// case; blanks (space, tab) around the key, the "=" and the value carry no
// meaning. A value enclosed in one matching pair of double or single quotes
// reads as what is inside them (`Left="65"` is 65, `Caption='PC1'` is PC1);
// a lone or unmatched quote is part of the value; nothing else is unquoted or
// unescaped. The first of repeated sections or keys is the one that counts,
// for reads and for writes. A value is read as at most the first
// MaxValueLength bytes of what is left.
//
// Writing: a present key keeps its line, its spelling and the blanks before
// its value; only the value (with its quotes, and any blanks after it) is
// replaced, and a value is written without quotes. A missing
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
// text stays one block, and `pieces` gives the new text as the unchanged runs
// of that block between the new bytes, so a large file is written out without
// first being copied whole. The next write (or a read after a write) puts
// the changes in first.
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
    // Takes the bytes over, without copying them (UTF-16 is decoded into a
    // copy of its own).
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
    // The file's bytes as consecutive runs, without copying them; they refer
    // into this document and hold until it is next changed.
    std::vector<std::string_view> pieces() const;

private:
    // `length` bytes of m_text from `offset` give way to `bytes`.
    struct Change {
        std::size_t offset;
        std::size_t length;
        std::string bytes;
    };

    bool isUtf16() const { return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE; }
    std::string_view text() const { return m_text.view(); }
    // The text as runs of bytes: the unchanged runs of m_text between the
    // noted changes.
    std::vector<std::string_view> textPieces() const;
    // For a UTF-16 file: m_file becomes the text in UTF-16.
    void encodeText();
    // Puts the noted changes into m_text.
    void applyChanges();
    // The text with the noted changes, for a read after a write.
    IniDocument withChangesApplied() const;

    Encoding m_encoding = Encoding::Bytes;
    ByteBuffer m_text;
    std::vector<Change> m_changes; // by offset, none overlapping
    std::string m_tail;            // after the end of m_text
    // A UTF-16 file's bytes, as read or as the last write left them (its text
    // is m_text, with no changes noted), and its odd last byte, if any.
    ByteBuffer m_file;
    std::string m_oddByte;
};

} // namespace layout
