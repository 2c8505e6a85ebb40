#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace layout {

// The layout file's INI text held in memory: parsed from the file's bytes,
// read by section and key, updated key by key, and turned back into bytes.
//
// Reading: a line "[name]" opens a section; a line "key=value" belongs to the
// section above it. Section and key names match without regard to ASCII case;
// blanks around the key, the "=" and the value carry no meaning. The first of
// repeated sections or keys is the one that counts. A value is read as at most
// its first MaxValueLength bytes.
//
// Writing: a present key is rewritten where it stands, a missing key is added
// at the end of its section, a missing section at the end of the text. Every
// other line keeps its bytes and its line end; new lines end in CR LF.
class IniDocument {
public:
    static constexpr std::size_t MaxValueLength = 2047;

    IniDocument();
    explicit IniDocument(std::string_view bytes);
    IniDocument(const IniDocument &);
    IniDocument(IniDocument &&) noexcept;
    IniDocument &operator=(const IniDocument &);
    IniDocument &operator=(IniDocument &&) noexcept;
    ~IniDocument();

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // The value by the integer text conversion, or `fallback` when the key is
    // missing or its value does not convert.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);

    std::string bytes() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace layout
