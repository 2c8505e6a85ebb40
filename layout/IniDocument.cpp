#include "IniDocument.h"

#include "IntText.h"
#include "Utf16Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace layout {
namespace {

// The text is searched in its own units: bytes (char), or for a UTF-16 file
// its 16-bit units in this machine's order (char16_t). Every byte or unit the
// format looks for is ASCII, so one search serves both.
template<typename Unit>
using Text = std::basic_string_view<Unit>;
template<typename Unit>
using Units = std::basic_string<Unit>;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view NewLine = "\r\n";

// The blanks that Windows' profile reader trims around section names, keys and
// values and before a "[": space, tab, vertical tab and form feed. Ctrl-Z,
// which Wine trims too, is a character there.
template<typename Unit>
bool isBlank(Unit c)
{
    // Tab, LF, vertical tab and form feed are 9 to 12: all but LF.
    const auto code = std::make_unsigned_t<Unit>(c);
    return code == ' ' || (unsigned(code) - 9u < 4u && code != '\n');
}

template<typename Unit>
bool isLineEnd(Unit c)
{
    return c == '\r' || c == '\n';
}

template<typename Unit>
Text<Unit> trimBlanks(Text<Unit> text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template<typename Unit>
Unit lowerAscii(Unit c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Unit>(c - 'A' + 'a') : c;
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii<char>);
    return lower;
}

// `lower` is already in lower case.
template<typename Unit>
bool sameName(Text<Unit> name, Text<Unit> lower)
{
    return name.size() == lower.size()
        && std::equal(name.begin(), name.end(), lower.begin(), [](Unit a, Unit b) { return lowerAscii(a) == b; });
}

// How long the byte-order mark is that `line` starts with: editors that save
// UTF-8 may put one before the first line (EF BB BF), and a UTF-16 file's own
// mark is the first unit of its text (U+FEFF).
std::size_t markAt(Text<char> line)
{
    return !line.empty() && line.front() == ByteOrderMark[0] && line.starts_with(ByteOrderMark)
        ? ByteOrderMark.size()
        : 0;
}

std::size_t markAt(Text<char16_t> line)
{
    return !line.empty() && line.front() == u'\xFEFF' ? 1 : 0;
}

// Names and values as the text holds them, and back: bytes as they are;
// UTF-16 from and to UTF-8.
Units<char> inUnits(std::string_view text, char)
{
    return Units<char>(text);
}

Units<char16_t> inUnits(std::string_view text, char16_t)
{
    return utf16::fromUtf8(text);
}

template<typename Unit>
Units<Unit> inUnits(std::string_view text)
{
    return inUnits(text, Unit{});
}

// A value as read: at most the first MaxValueLength bytes of its UTF-8. A
// unit gives a byte or more, so the first units decide them (one more for a
// pair cut at the end).
std::string readValue(Text<char> value)
{
    return std::string(value.substr(0, IniDocument::MaxValueLength));
}

std::string readValue(Text<char16_t> value)
{
    std::string text = utf16::toUtf8(value.substr(0, IniDocument::MaxValueLength + 1));
    if (text.size() > IniDocument::MaxValueLength)
        text.resize(IniDocument::MaxValueLength);
    return text;
}

template<typename Unit>
std::string bytesOf(const Units<Unit> &units)
{
    return std::string(reinterpret_cast<const char *>(units.data()), units.size() * sizeof(Unit));
}

template<typename Unit>
Text<Unit> unitsOf(std::string_view bytes)
{
    return Text<Unit>(reinterpret_cast<const Unit *>(bytes.data()), bytes.size() / sizeof(Unit));
}

// One line: its units are [begin, end); the next line starts at next, after
// its line end (next == end for a last line without one).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// Whether the 64-bit word holds a lane (of the unit's width) equal to `unit`:
// XOR with the unit in every lane leaves a zero lane, which the usual
// (w - 0x01..) & ~w & 0x80.. test finds exactly.
template<typename Unit>
bool wordHolds(std::uint64_t word, Unit unit)
{
    constexpr std::uint64_t Ones = sizeof(Unit) == 1 ? 0x0101010101010101u : 0x0001000100010001u;
    constexpr std::uint64_t Highs = Ones << (8 * sizeof(Unit) - 1);
    const std::uint64_t lanes = word ^ (Ones * std::uint64_t(std::make_unsigned_t<Unit>(unit)));
    return (lanes - Ones) & ~lanes & Highs;
}

// Where the line that holds `pos` ends: the first CR or LF from there, or the
// end of the text. A line end is usually a few units away, so the first ones
// are looked at one by one; past them, eight bytes at a time, as one 64-bit
// word each. A long line costs about an eighth of a nanosecond a byte,
// whatever the text.
template<typename Unit>
std::size_t lineEnd(Text<Unit> text, std::size_t pos)
{
    const Unit *const data = text.data();
    const std::size_t size = text.size();
    for (const std::size_t near = std::min(size, pos + 16); pos < near; ++pos) {
        if (isLineEnd(data[pos]))
            return pos;
    }
    constexpr std::size_t PerWord = 8 / sizeof(Unit);
    for (; pos + PerWord <= size; pos += PerWord) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        if (wordHolds(word, Unit('\r')) || wordHolds(word, Unit('\n')))
            break;
    }
    while (pos < size && !isLineEnd(data[pos]))
        ++pos;
    return pos;
}

// The first `unit` at or after `from`, or the text's size.
std::size_t find(Text<char> text, std::size_t from, char unit)
{
    const void *hit = std::memchr(text.data() + from, unit, text.size() - from);
    return hit ? std::size_t(static_cast<const char *>(hit) - text.data()) : text.size();
}

std::size_t find(Text<char16_t> text, std::size_t from, char16_t unit)
{
    const char16_t *const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = from;
    for (; pos + 4 <= size; pos += 4) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        if (wordHolds(word, unit))
            break;
    }
    while (pos < size && data[pos] != unit)
        ++pos;
    return pos;
}

// Goes through the lines of a text.
template<typename Unit>
class LineWalker {
public:
    LineWalker(Text<Unit> text, std::size_t from) : m_text(text), m_pos(from) {}

    bool next(Line &line)
    {
        if (m_pos >= m_text.size())
            return false;
        const std::size_t end = lineEnd(m_text, m_pos);
        std::size_t next = end;
        if (end < m_text.size())
            next = (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n') ? end + 2 : end + 1;
        line = {m_pos, end, next};
        m_pos = next;
        return true;
    }

private:
    Text<Unit> m_text;
    std::size_t m_pos;
};

// What one line of the text means.
template<typename Unit>
struct LineMeaning {
    enum Kind { Other, Section, Key } kind = Other;
    Text<Unit> name; // the section's or key's name, trimmed
};

// A line whose first non-blank unit (after a byte-order mark) is "[" names a
// section when a "]" follows; without one it is an ordinary ignored line (it
// neither opens a section nor is a key). ";" and "#" start comments. Any
// other line that is not blank is a key line: its key is what stands before
// the first "=", or, as the profile reader takes a line without "=", the
// whole line, which then holds no value. An empty key is no key.
template<typename Unit>
LineMeaning<Unit> classify(Text<Unit> line)
{
    std::size_t start = markAt(line);
    while (start < line.size() && isBlank(line[start]))
        ++start;
    if (start == line.size())
        return {};
    const Unit first = line[start];
    if (first == '[') {
        const auto close = line.find(Unit(']'), start + 1);
        if (close == Text<Unit>::npos)
            return {};
        return {LineMeaning<Unit>::Section, trimBlanks(line.substr(start + 1, close - start - 1))};
    }
    if (first == ';' || first == '#')
        return {};
    const auto equals = line.find(Unit('='), start);
    const Text<Unit> key =
        trimBlanks(line.substr(start, equals == Text<Unit>::npos ? Text<Unit>::npos : equals - start));
    if (key.empty())
        return {};
    return {LineMeaning<Unit>::Key, key};
}

// A section header line: where the line starts, where its units end (before
// its line end), and the section's name.
template<typename Unit>
struct Header {
    std::size_t lineBegin = 0;
    std::size_t lineEnd = 0;
    Text<Unit> name;
};

// The line ends of one text, for a scan that only moves forward (the search
// for headers through a whole text). The first units of a line are looked at
// one by one; past them, the next CR and the next LF are found as fast as
// the machine can (memchr for bytes), and each is kept until the scan passes
// it, so a text of LFs alone is searched for a CR once, not once a line.
template<typename Unit>
class LineEnds {
public:
    explicit LineEnds(Text<Unit> text) : m_text(text) {}

    // Where the line that holds `pos` ends, as lineEnd; `pos` never goes back.
    std::size_t from(std::size_t pos)
    {
        const Unit *const data = m_text.data();
        const std::size_t size = m_text.size();
        for (const std::size_t near = std::min(size, pos + 16); pos < near; ++pos) {
            if (isLineEnd(data[pos]))
                return pos;
        }
        if (pos >= size)
            return size;
        return std::min(next(m_cr, '\r', pos), next(m_lf, '\n', pos));
    }

private:
    // The first of a unit at or after `from` is at `at` (the text's size: none).
    struct Found {
        std::size_t from = std::string_view::npos;
        std::size_t at = 0;
    };

    std::size_t next(Found &found, Unit unit, std::size_t pos)
    {
        if (found.from > pos || found.at < pos) // not searched from here, or passed
            found = {pos, find(m_text, pos, unit)};
        return found.at;
    }

    Text<Unit> m_text;
    Found m_cr, m_lf;
};

// The first header line that starts at or after `from`, which is the start
// of a line or the line end before one. Looks at the first units of each line
// and passes over the rest, so any text costs about one read of it.
template<typename Unit>
bool nextHeader(Text<Unit> text, std::size_t from, Header<Unit> &header, LineEnds<Unit> &ends)
{
    const std::size_t size = text.size();
    std::size_t pos = from;
    while (pos < size) {
        if (isLineEnd(text[pos])) { // a CR LF reads as two line ends here: the line between is empty
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        pos += markAt(text.substr(pos, 3));
        while (pos < size && isBlank(text[pos]))
            ++pos;
        if (pos < size && text[pos] == '[') {
            const std::size_t open = pos;
            std::size_t close = open + 1;
            while (close < size && text[close] != ']' && !isLineEnd(text[close]))
                ++close;
            const std::size_t end = ends.from(close);
            if (close < end) {
                header = {start, end, trimBlanks(text.substr(open + 1, close - open - 1))};
                return true;
            }
            pos = end;
            continue;
        }
        pos = ends.from(pos);
    }
    return false;
}

// Where a section stands in the text: its header line's units end at
// headerEnd; its lines run from there (the header's line end first) to
// bodyEnd, the start of the next header line or the end of the text.
struct Place {
    std::size_t headerEnd = 0;
    std::size_t bodyEnd = 0;
};

// The first section of each name in `lowerNames` (distinct, lower case), in
// one pass that stops once every name is found.
template<typename Unit>
std::vector<std::optional<Place>> locate(Text<Unit> text, const std::vector<Units<Unit>> &lowerNames)
{
    std::vector<std::optional<Place>> places(lowerNames.size());
    if (lowerNames.empty())
        return places;
    std::unordered_map<Text<Unit>, std::size_t> wanted;
    wanted.reserve(lowerNames.size());
    for (std::size_t i = 0; i < lowerNames.size(); ++i)
        wanted.emplace(lowerNames[i], i);

    // Most headers of a large file are none of the names asked for: their
    // length or first letter (its low byte) says so before any lookup.
    const auto letter = [](Unit c) { return static_cast<unsigned char>(lowerAscii(c) & 0xFF); };
    std::size_t shortest = lowerNames[0].size(), longest = 0;
    bool firstLetters[256] = {};
    for (const Units<Unit> &name : lowerNames) {
        shortest = std::min(shortest, name.size());
        longest = std::max(longest, name.size());
        firstLetters[name.empty() ? 0 : letter(name[0])] = true;
    }

    std::size_t missing = lowerNames.size();
    std::optional<Place> *open = nullptr; // found, its end not yet
    Units<Unit> lowered;
    Header<Unit> header;
    LineEnds<Unit> ends(text);
    for (std::size_t from = 0; nextHeader(text, from, header, ends); from = header.lineEnd) {
        if (open) {
            (*open)->bodyEnd = header.lineBegin;
            open = nullptr;
            if (missing == 0)
                break;
        }
        const std::size_t length = header.name.size();
        if (length < shortest || length > longest || !firstLetters[length == 0 ? 0 : letter(header.name[0])])
            continue;
        lowered.assign(header.name);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii<Unit>);
        const auto found = wanted.find(lowered);
        if (found != wanted.end() && !places[found->second]) {
            places[found->second] = Place{header.lineEnd, text.size()};
            open = &places[found->second];
            --missing;
        }
    }
    return places;
}

// What one pass over a section's lines finds: the first key line of each name
// asked for, and the section's last key line. `lines` runs from the header's
// line end on, so the first line walked is what is left of the header line:
// the last key line is that one when the section has no key.
struct KeyLines {
    std::vector<std::optional<Line>> found;
    Line lastKey;
};

// `lowerKeys` are distinct and in lower case. With `needLast` false the pass
// ends once every key is found.
template<typename Unit>
KeyLines findKeys(Text<Unit> lines, const std::vector<Units<Unit>> &lowerKeys, bool needLast)
{
    KeyLines result;
    result.found.resize(lowerKeys.size());
    std::size_t missing = lowerKeys.size();
    std::size_t shortest = std::string_view::npos, longest = 0;
    for (const Units<Unit> &key : lowerKeys) {
        shortest = std::min(shortest, key.size());
        longest = std::max(longest, key.size());
    }

    LineWalker<Unit> walker(lines, 0);
    Line line;
    if (walker.next(line))
        result.lastKey = line;
    while ((missing > 0 || needLast) && walker.next(line)) {
        const LineMeaning<Unit> meaning = classify(lines.substr(line.begin, line.end - line.begin));
        if (meaning.kind != LineMeaning<Unit>::Key)
            continue;
        result.lastKey = line;
        if (missing == 0 || meaning.name.size() < shortest || meaning.name.size() > longest)
            continue;
        for (std::size_t i = 0; i < lowerKeys.size(); ++i) {
            if (!result.found[i] && sameName(meaning.name, Text<Unit>(lowerKeys[i]))) {
                result.found[i] = line;
                --missing;
                break;
            }
        }
    }
    return result;
}

// A key line's value as read: after the first "=", blanks trimmed, one
// matching pair of quotes around it taken off. A line without "=" has none:
// the key reads as missing (the caller's default), as in the profile reader.
template<typename Unit>
std::optional<Text<Unit>> valueOf(Text<Unit> keyLine)
{
    const auto equals = keyLine.find(Unit('='));
    if (equals == Text<Unit>::npos)
        return std::nullopt;
    Text<Unit> value = trimBlanks(keyLine.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// What a write of a key line replaces: from after the "=" and the blanks that
// follow it to the line's end; on a line without "=", from the key's end, an
// "=" then going before the value.
struct ValueSpan {
    std::size_t start = 0;
    bool needsEquals = false;
};

template<typename Unit>
ValueSpan valueSpan(Text<Unit> text, const Line &line)
{
    const Text<Unit> keyLine = text.substr(line.begin, line.end - line.begin);
    const auto equals = keyLine.find(Unit('='));
    if (equals == Text<Unit>::npos) {
        const Text<Unit> key = classify(keyLine).name;
        return {std::size_t(key.data() + key.size() - text.data()), true};
    }
    std::size_t start = line.begin + equals + 1;
    while (start < line.end && isBlank(text[start]))
        ++start;
    return {start, false};
}

// Keys asked for, grouped by section: the distinct sections in the order
// first asked for, and for each its distinct keys (lower case) in the same way.
struct Grouped {
    std::vector<std::string> sections;             // lower case
    std::vector<std::vector<std::string>> keys;     // per section, lower case
    std::vector<std::pair<std::size_t, std::size_t>> slot; // per key asked: section, key
};

template<typename Item, typename SectionOf, typename KeyOf>
Grouped group(std::span<const Item> items, SectionOf sectionOf, KeyOf keyOf)
{
    Grouped grouped;
    std::unordered_map<std::string, std::size_t> sectionIndex;
    std::vector<std::unordered_map<std::string, std::size_t>> keyIndex;
    grouped.slot.reserve(items.size());
    for (const Item &item : items) {
        std::string section = asciiLower(trimBlanks(sectionOf(item)));
        auto [s, newSection] = sectionIndex.try_emplace(section, grouped.sections.size());
        if (newSection) {
            grouped.sections.push_back(std::move(section));
            grouped.keys.emplace_back();
            keyIndex.emplace_back();
        }
        std::string key = asciiLower(trimBlanks(keyOf(item)));
        auto [k, newKey] = keyIndex[s->second].try_emplace(key, grouped.keys[s->second].size());
        if (newKey)
            grouped.keys[s->second].push_back(std::move(key));
        grouped.slot.emplace_back(s->second, k->second);
    }
    return grouped;
}

// Names to look for, in the text's units. In UTF-16 a name matches a name
// of the text when it is the UTF-8 of those units as toUtf8 gives it; any
// other (bytes that are no UTF-8, a pair written as its two halves) names
// nothing there, and is looked for as a line end, which no name holds.
std::vector<Units<char>> namesInUnits(const std::vector<std::string> &names, char)
{
    return names;
}

std::vector<Units<char16_t>> namesInUnits(const std::vector<std::string> &names, char16_t)
{
    std::vector<Units<char16_t>> units;
    units.reserve(names.size());
    for (const std::string &name : names) {
        Units<char16_t> converted = utf16::fromUtf8(name);
        units.push_back(utf16::toUtf8(converted) == name ? std::move(converted) : u"\n");
    }
    return units;
}

template<typename Unit>
std::vector<Units<Unit>> allInUnits(const std::vector<std::string> &names)
{
    return namesInUnits(names, Unit{});
}

constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// A UTF-16 file of the other byte order passes to the sink through a buffer
// of this size, its units swapped there.
constexpr std::size_t SwapChunkBytes = std::size_t{1} << 20;

} // namespace

IniDocument::IniDocument(ByteBuffer &&bytes)
{
    const std::string_view file = bytes.view();
    if (file.starts_with(Utf16LEMark) || file.starts_with(Utf16BEMark)) {
        m_encoding = file.starts_with(Utf16LEMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
        if (file.size() % 2 != 0)
            m_oddByte = file.substr(file.size() - 1);
        // Worked on where it lies, in this machine's order.
        if (isSwapped())
            utf16::swapUnits(bytes.data(), bytes.size() & ~std::size_t{1});
        m_text = std::move(bytes);
        return;
    }
    m_encoding = file.starts_with(ByteOrderMark) ? Encoding::Utf8 : Encoding::Bytes;
    m_text = std::move(bytes);
}

bool IniDocument::isSwapped() const
{
    return isUtf16() && utf16::isSwapped(m_encoding == Encoding::Utf16BE);
}

std::string_view IniDocument::text() const
{
    const std::string_view all = m_text.view();
    return isUtf16() ? all.substr(0, all.size() & ~std::size_t{1}) : all;
}

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const
{
    const Key wanted{section, key};
    std::optional<std::string> value = std::move(read(std::span(&wanted, 1))[0]);
    return value ? std::move(*value) : std::string(fallback);
}

std::int32_t IniDocument::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const
{
    const Key wanted{section, key};
    const std::optional<std::string> value = std::move(read(std::span(&wanted, 1))[0]);
    return value ? textToInt(*value).value_or(fallback) : fallback;
}

std::vector<std::optional<std::string>> IniDocument::read(std::span<const Key> keys) const
{
    if (!m_changes.empty() || !m_tail.empty())
        return withChangesApplied().read(keys);
    return isUtf16() ? readIn<char16_t>(keys) : readIn<char>(keys);
}

template<typename Unit>
std::vector<std::optional<std::string>> IniDocument::readIn(std::span<const Key> keys) const
{
    const Text<Unit> content = unitsOf<Unit>(text());
    const Grouped grouped = group(keys, [](const Key &k) { return k.section; }, [](const Key &k) { return k.key; });
    const std::vector<std::optional<Place>> places = locate(content, allInUnits<Unit>(grouped.sections));

    std::vector<std::vector<std::optional<Text<Unit>>>> values(grouped.sections.size());
    for (std::size_t s = 0; s < grouped.sections.size(); ++s) {
        values[s].resize(grouped.keys[s].size());
        if (!places[s])
            continue;
        const Text<Unit> lines = content.substr(places[s]->headerEnd, places[s]->bodyEnd - places[s]->headerEnd);
        const KeyLines found = findKeys(lines, allInUnits<Unit>(grouped.keys[s]), false);
        for (std::size_t k = 0; k < found.found.size(); ++k) {
            if (const auto &line = found.found[k])
                values[s][k] = valueOf(lines.substr(line->begin, line->end - line->begin));
        }
    }

    std::vector<std::optional<std::string>> result(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const auto &value = values[grouped.slot[i].first][grouped.slot[i].second])
            result[i] = readValue(*value);
    }
    return result;
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const Entry entry{std::string(section), std::string(key), std::string(value)};
    write(std::span<const Entry>(&entry, 1));
}

void IniDocument::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    writeString(section, key, intToText(value));
}

void IniDocument::write(std::span<const Entry> entries)
{
    applyChanges();
    if (isUtf16())
        writeIn<char16_t>(entries);
    else
        writeIn<char>(entries);
}

// Written one by one, the entries would give this: a key present in the text
// keeps its line up to its value, and its value becomes the last one written
// for it; the keys a section lacks follow its last key line, in the order
// first written, spelt as first written, each with the last value written
// for it; the sections the text lacks follow at its end in the same way. So
// each section is searched once, and the changes are noted beside the text,
// which is not copied.
template<typename Unit>
void IniDocument::writeIn(std::span<const Entry> entries)
{
    const Text<Unit> content = unitsOf<Unit>(text());
    const Grouped grouped =
        group(entries, [](const Entry &e) { return std::string_view(e.section); },
              [](const Entry &e) { return std::string_view(e.key); });
    // Per section and key: the entry that wrote it first (its spelling) and last (its value).
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> written(grouped.sections.size());
    for (std::size_t s = 0; s < grouped.sections.size(); ++s)
        written[s].assign(grouped.keys[s].size(), {entries.size(), 0});
    std::vector<std::size_t> sectionEntry(grouped.sections.size(), entries.size()); // first entry of each section
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto [s, k] = grouped.slot[i];
        auto &[first, last] = written[s][k];
        first = std::min(first, i);
        last = i;
        sectionEntry[s] = std::min(sectionEntry[s], i);
    }
    const auto keyLine = [&](std::size_t s, std::size_t k) {
        const Entry &spelling = entries[written[s][k].first];
        return spelling.key + "=" + entries[written[s][k].second].value + std::string(NewLine);
    };

    const std::vector<std::optional<Place>> places = locate(content, allInUnits<Unit>(grouped.sections));

    // The changes to the text, by where they stand (in bytes). A value comes
    // before an insertion at the same place (an empty value at the end of a
    // last line without a line end).
    std::vector<Change> changes;
    std::string added; // the new sections
    for (std::size_t s = 0; s < grouped.sections.size(); ++s) {
        if (!places[s]) {
            added.append("[").append(entries[sectionEntry[s]].section).append("]").append(NewLine);
            for (std::size_t k = 0; k < grouped.keys[s].size(); ++k)
                added.append(keyLine(s, k));
            continue;
        }
        const std::size_t base = places[s]->headerEnd;
        const Text<Unit> lines = content.substr(base, places[s]->bodyEnd - base);
        const KeyLines found = findKeys(lines, allInUnits<Unit>(grouped.keys[s]), true);
        std::string insertion;
        for (std::size_t k = 0; k < grouped.keys[s].size(); ++k) {
            if (const auto &line = found.found[k]) {
                const ValueSpan span = valueSpan(lines, *line);
                const std::string value = (span.needsEquals ? "=" : "") + entries[written[s][k].second].value;
                changes.push_back({(base + span.start) * sizeof(Unit), (line->end - span.start) * sizeof(Unit),
                                   bytesOf(inUnits<Unit>(value))});
            } else {
                insertion.append(keyLine(s, k));
            }
        }
        if (!insertion.empty()) {
            const Line &last = found.lastKey;
            if (last.next == last.end) // the text's last line, without a line end
                insertion.insert(0, NewLine);
            changes.push_back({(base + last.next) * sizeof(Unit), 0, bytesOf(inUnits<Unit>(insertion))});
        }
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.offset < b.offset; });

    m_changes = std::move(changes);
    if (!added.empty()) {
        const std::vector<std::string_view> before = textPieces();
        if (!before.empty() && !isLineEnd(unitsOf<Unit>(before.back()).back()))
            added.insert(0, NewLine);
        m_tail.append(bytesOf(inUnits<Unit>(added)));
    }
}

IniDocument::IniDocument(const IniDocument &other)
    : m_encoding(other.m_encoding)
    , m_text(ByteBuffer::copyOf(other.m_text.view()))
    , m_changes(other.m_changes)
    , m_tail(other.m_tail)
    , m_oddByte(other.m_oddByte)
{
}

IniDocument &IniDocument::operator=(const IniDocument &other)
{
    if (this != &other)
        *this = IniDocument(other);
    return *this;
}

bool IniDocument::writeOut(const Sink &sink) const
{
    std::vector<std::string_view> pieces = textPieces();
    if (!isSwapped()) {
        if (!m_oddByte.empty())
            pieces.push_back(m_oddByte);
        return sink(pieces);
    }
    std::string chunk;
    for (const std::string_view piece : pieces) {
        for (std::size_t at = 0; at < piece.size(); at += SwapChunkBytes) {
            chunk.assign(piece.substr(at, SwapChunkBytes));
            utf16::swapUnits(chunk.data(), chunk.size());
            const std::string_view swapped = chunk;
            if (!sink(std::span(&swapped, 1)))
                return false;
        }
    }
    const std::string_view odd = m_oddByte;
    return odd.empty() || sink(std::span(&odd, 1));
}

std::uint64_t IniDocument::size() const
{
    std::uint64_t size = m_oddByte.size();
    for (const std::string_view piece : textPieces())
        size += piece.size();
    return size;
}

std::vector<std::string_view> IniDocument::textPieces() const
{
    const std::string_view base = text();
    std::vector<std::string_view> result;
    result.reserve(2 * m_changes.size() + 2);
    std::size_t copied = 0;
    for (const Change &change : m_changes) {
        if (change.offset > copied)
            result.push_back(base.substr(copied, change.offset - copied));
        if (!change.bytes.empty())
            result.push_back(change.bytes);
        copied = change.offset + change.length;
    }
    if (copied < base.size())
        result.push_back(base.substr(copied));
    if (!m_tail.empty())
        result.push_back(m_tail);
    return result;
}

std::string IniDocument::bytes() const
{
    std::string joined;
    joined.reserve(std::size_t(size()));
    writeOut([&](std::span<const std::string_view> pieces) {
        for (const std::string_view piece : pieces)
            joined.append(piece);
        return true;
    });
    return joined;
}

void IniDocument::applyChanges()
{
    if (m_changes.empty() && m_tail.empty())
        return;
    m_text = std::move(withChangesApplied().m_text);
    m_changes.clear();
    m_tail.clear();
}

IniDocument IniDocument::withChangesApplied() const
{
    const std::vector<std::string_view> parts = textPieces();
    std::size_t size = 0;
    for (const std::string_view piece : parts)
        size += piece.size();
    IniDocument joined;
    joined.m_encoding = m_encoding;
    joined.m_text = ByteBuffer(size);
    char *to = joined.m_text.data();
    for (const std::string_view piece : parts) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    }
    return joined;
}

} // namespace layout
