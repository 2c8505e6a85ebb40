// Fuzzes the layout file's reader and writer against a plain model of the same
// rules: the text as a list of lines, searched from the top on every call. The
// input's tail chooses a few reads and writes; the rest is the file's bytes.
//
// Checked after every step: the document's bytes equal the model's, reads
// agree with the model, and the bytes read back the same way when parsed
// again. Parsing alone must give back the input unchanged. At the end, all
// the writes made in one call and all the reads in one call must agree too.
//
// A file that starts with a UTF-16 mark is modelled in its text: the model
// holds its units as UTF-8 (a plain decoder below), and the document's bytes
// must decode to the model's text, in the same order, mark first, any odd
// last byte still last. Names and values written into it are ASCII.

#include "IniDocument.h"
#include "IntText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// What Windows' profile reader trims: space, tab, vertical tab, form feed.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A UTF-8 byte-order mark at the start of a line is no part of it.
std::string_view withoutByteOrderMark(std::string_view line)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    return line.starts_with(ByteOrderMark) ? line.substr(ByteOrderMark.size()) : line;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void appendUtf8(std::string &out, std::uint32_t code)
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

// The units of a UTF-16 file (mark included) as UTF-8 text, a surrogate
// without its partner as its own three bytes; the odd last byte, if any, apart.
std::string decodedUtf16(std::string_view bytes, bool big, std::string &oddByte)
{
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(big ? (a << 8 | b) : (b << 8 | a));
    }
    oddByte = bytes.size() % 2 ? std::string(bytes.substr(bytes.size() - 1)) : std::string();
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] < 0xDC00;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(text, 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(text, units[i]);
        }
    }
    return text;
}

struct Line {
    std::string text;
    std::string end;
};

struct Model {
    std::vector<Line> lines;

    explicit Model(std::string_view bytes)
    {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            const std::size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                lines.push_back({std::string(bytes.substr(pos)), ""});
                break;
            }
            const std::size_t endLength = bytes.substr(end, 2) == "\r\n" ? 2 : 1;
            lines.push_back({std::string(bytes.substr(pos, end - pos)), std::string(bytes.substr(end, endLength))});
            pos = end + endLength;
        }
    }

    static bool header(std::string_view line, std::string_view &name)
    {
        const std::string_view text = trimmed(withoutByteOrderMark(line));
        if (text.empty() || text.front() != '[' || text.find(']') == std::string_view::npos)
            return false;
        name = trimmed(text.substr(1, text.find(']') - 1));
        return true;
    }

    // A line without "=" is a key, the whole line, without a value.
    static bool keyLine(std::string_view line, std::string_view &key, std::optional<std::string_view> &value)
    {
        const std::string_view text = trimmed(withoutByteOrderMark(line));
        if (text.empty() || text.front() == '[' || text.front() == ';' || text.front() == '#')
            return false;
        const std::size_t equals = text.find('=');
        key = trimmed(text.substr(0, equals));
        value = equals == std::string_view::npos ? std::nullopt
                                                 : std::optional<std::string_view>(trimmed(text.substr(equals + 1)));
        return !key.empty();
    }

    // The first section of the name: its header's line, and the line after its last line.
    bool section(std::string_view wanted, std::size_t &first, std::size_t &end) const
    {
        std::string_view name;
        for (first = 0; first < lines.size(); ++first) {
            if (header(lines[first].text, name) && sameName(name, wanted))
                break;
        }
        if (first == lines.size())
            return false;
        for (end = first + 1; end < lines.size() && !header(lines[end].text, name); ++end) {
        }
        return true;
    }

    bool read(std::string_view section, std::string_view key, std::string &value) const
    {
        std::size_t first, end;
        if (!this->section(trimmed(section), first, end))
            return false;
        for (std::size_t i = first + 1; i < end; ++i) {
            std::string_view k;
            std::optional<std::string_view> found;
            if (keyLine(lines[i].text, k, found) && sameName(k, trimmed(key))) {
                if (!found)
                    return false; // the first line of the key holds no value
                std::string_view v = *found;
                // One matching pair of quotes comes off.
                if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                    v = v.substr(1, v.size() - 2);
                value = std::string(v.substr(0, layout::IniDocument::MaxValueLength));
                return true;
            }
        }
        return false;
    }

    void write(std::string_view section, std::string_view key, std::string_view value)
    {
        const std::string line = std::string(key) + "=" + std::string(value);
        std::size_t first, end;
        if (!this->section(trimmed(section), first, end)) {
            if (!lines.empty() && lines.back().end.empty())
                lines.back().end = "\r\n";
            lines.push_back({"[" + std::string(section) + "]", "\r\n"});
            lines.push_back({line, "\r\n"});
            return;
        }
        std::size_t lastKey = first;
        for (std::size_t i = first + 1; i < end; ++i) {
            std::string_view k;
            std::optional<std::string_view> v;
            if (!keyLine(lines[i].text, k, v))
                continue;
            if (sameName(k, trimmed(key))) {
                // The key as written and the blanks before the value stay; a
                // line without "=" gets one right after its key.
                std::string &text = lines[i].text;
                const std::size_t equals = text.find('=');
                if (equals == std::string::npos) {
                    text = text.substr(0, std::size_t(k.data() + k.size() - text.data())) + "=" + std::string(value);
                    return;
                }
                std::size_t start = equals + 1;
                while (start < text.size() && blank(text[start]))
                    ++start;
                text = text.substr(0, start) + std::string(value);
                return;
            }
            lastKey = i;
        }
        if (lines[lastKey].end.empty())
            lines[lastKey].end = "\r\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1, Line{line, "\r\n"});
    }

    std::string bytes() const
    {
        std::string out;
        for (const Line &line : lines)
            out += line.text + line.end;
        return out;
    }
};

// Names and values as the program writes them: one line, no blanks at the
// ends, no "=" in a key, no "]" in a section name, keys that read as keys.
std::string cleaned(std::string text, std::string_view forbidden, bool asciiOnly)
{
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n' && forbidden.find(c) == std::string_view::npos
            && !(asciiOnly && static_cast<unsigned char>(c) >= 0x80))
            out += c;
    }
    return std::string(trimmed(out));
}

std::string pickName(FuzzedDataProvider &input, const Model &model)
{
    static const char *const common[] = {"sys", "SYS", "count", "PC1", "pc2", "Caption", "Left", "Top", ""};
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return common[input.ConsumeIntegralInRange<std::size_t>(0, std::size(common) - 1)];
    case 1:
        if (!model.lines.empty()) {
            // A name that stands in the text, so that reads and writes hit it.
            const Line &line = model.lines[input.ConsumeIntegralInRange<std::size_t>(0, model.lines.size() - 1)];
            std::string_view name;
            std::optional<std::string_view> value;
            if (Model::header(line.text, name) || Model::keyLine(line.text, name, value))
                return std::string(name);
        }
        return "PC3";
    default:
        return input.ConsumeRandomLengthString(12);
    }
}

void compareReads(const layout::IniDocument &doc, const Model &model, std::string_view section,
                  std::string_view key)
{
    std::string expected;
    const bool present = model.read(section, key, expected);
    const std::string fallback = "\x01missing";
    const std::string got = doc.readString(section, key, fallback);
    check(got == (present ? expected : fallback), "readString agrees with the model");

    const auto number = present ? layout::textToInt(expected) : std::nullopt;
    check(doc.readInteger(section, key, -99) == (number ? *number : -99), "readInteger agrees with the model");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Up to eight steps, drawn from the input's end; the rest is the file.
    const int steps = input.ConsumeIntegralInRange(0, 8);
    std::vector<std::uint8_t> stepBytes = input.ConsumeBytes<std::uint8_t>(
        std::min<std::size_t>(input.remaining_bytes() / 2, 8 * 24));
    const std::string text = input.ConsumeRemainingBytesAsString();

    layout::IniDocument doc(text);
    check(doc.bytes() == text, "parsing keeps the bytes");
    const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    const bool big = text.starts_with("\xFE\xFF");
    std::string oddByte;
    Model model(utf16 ? decodedUtf16(text, big, oddByte) : text);
    // The document's bytes hold the model's text, in the file's encoding.
    const auto agrees = [&](const std::string &bytes) {
        if (!utf16)
            return bytes == model.bytes();
        std::string odd;
        return bytes.substr(0, 2) == text.substr(0, 2) && decodedUtf16(bytes, big, odd) == model.bytes()
            && odd == oddByte;
    };
    std::vector<layout::IniDocument::Entry> writes; // every write, for one call at the end
    std::vector<std::string> readNames;              // section, key, section, key, ...

    FuzzedDataProvider stepInput(stepBytes.data(), stepBytes.size());
    for (int step = 0; step < steps; ++step) {
        const bool write = stepInput.ConsumeBool();
        std::string section = pickName(stepInput, model);
        std::string key = pickName(stepInput, model);
        if (write) {
            section = cleaned(section, "]", utf16);
            key = cleaned(key, "=", utf16);
            if (key.empty() || key.front() == ';' || key.front() == '#' || key.front() == '['
                || key.starts_with("\xEF\xBB\xBF"))
                key.insert(0, "k");
            const std::string value = cleaned(stepInput.ConsumeRandomLengthString(16), "", utf16);
            doc.writeString(section, key, value);
            model.write(section, key, value);
            writes.push_back({section, key, value});
            check(agrees(doc.bytes()), "write agrees with the model");
        }
        compareReads(doc, model, section, key);
        readNames.push_back(section);
        readNames.push_back(key);
    }

    // All the writes in one call, and all the reads, agree with one call each.
    layout::IniDocument atOnce(text);
    atOnce.write(writes);
    check(atOnce.bytes() == doc.bytes(), "writing at once agrees with writing one by one");
    std::vector<layout::IniDocument::Key> keys;
    for (std::size_t i = 0; i + 1 < readNames.size(); i += 2)
        keys.push_back({readNames[i], readNames[i + 1]});
    const std::vector<std::optional<std::string>> values = doc.read(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string expected;
        const bool present = model.read(keys[i].section, keys[i].key, expected);
        check(values[i] == (present ? std::optional<std::string>(expected) : std::nullopt),
              "reading at once agrees with the model");
    }

    const std::string written = doc.bytes();
    const layout::IniDocument reread(written);
    const layout::IniDocument copy = doc;
    check(reread.bytes() == written && copy.bytes() == written, "bytes survive a reparse and a copy");
    for (const char *section : {"sys", "PC1", "pc2"}) {
        for (const char *key : {"count", "Caption", "left"}) {
            compareReads(reread, model, section, key);
            compareReads(copy, model, section, key);
        }
    }
    return 0;
}
