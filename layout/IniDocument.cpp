#include "IniDocument.h"

#include "IntText.h"
#include "Utf16Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace layout {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view NewLine = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    return lower;
}

// `lower` is already in lower case.
bool sameName(std::string_view name, std::string_view lower)
{
    return name.size() == lower.size()
        && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) { return lowerAscii(a) == b; });
}

// One line: its bytes are [begin, end); the next line starts at next, after
// its line end (next == end for a last line without one).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// Where the line that holds `pos` ends: the first CR or LF from there, or the
// end of the text. A line end is usually a few bytes away, so the first bytes
// are looked at one by one; past them, eight at a time, as one 64-bit word
// each: the word holds a CR (or LF) when XOR with eight of them leaves a zero
// byte, which the usual (w - 0x01..) & ~w & 0x80.. test finds exactly. A
// long line costs about an eighth of a nanosecond a byte, whatever the text.
std::size_t lineEnd(std::string_view text, std::size_t pos)
{
    const char *const data = text.data();
    const std::size_t size = text.size();
    for (const std::size_t near = std::min(size, pos + 16); pos < near; ++pos) {
        if (data[pos] == '\r' || data[pos] == '\n')
            return pos;
    }
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - Ones) & ~word & Highs; };
    for (; pos + 8 <= size; pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        if (hasZeroByte(word ^ (Ones * '\r')) | hasZeroByte(word ^ (Ones * '\n')))
            break;
    }
    while (pos < size && data[pos] != '\r' && data[pos] != '\n')
        ++pos;
    return pos;
}

// Goes through the lines of a text.
class LineWalker {
public:
    LineWalker(std::string_view text, std::size_t from) : m_text(text), m_pos(from) {}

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
    std::string_view m_text;
    std::size_t m_pos;
};

// What one line of the text means.
struct LineMeaning {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name; // the section's or key's name, trimmed
};

// A line whose first non-blank byte (after a UTF-8 byte-order mark) is "["
// names a section when a "]" follows; without one it is an ordinary ignored
// line (it neither opens a section nor is a key). ";" and "#" start
// comments. Otherwise a line with "=" and a non-empty key before it is a key
// line.
LineMeaning classify(std::string_view line)
{
    // Editors that save UTF-8 may put a byte-order mark before the first line.
    std::size_t start = line.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    if (start == line.size())
        return {};
    const char first = line[start];
    if (first == '[') {
        const auto close = line.find(']', start + 1);
        if (close == std::string_view::npos)
            return {};
        return {LineMeaning::Section, trimBlanks(line.substr(start + 1, close - start - 1))};
    }
    if (first == ';' || first == '#')
        return {};
    const auto equals = line.find('=', start);
    if (equals == std::string_view::npos)
        return {};
    const std::string_view key = trimBlanks(line.substr(start, equals - start));
    if (key.empty())
        return {};
    return {LineMeaning::Key, key};
}

// A section header line: where the line starts, where its bytes end (before
// its line end), and the section's name.
struct Header {
    std::size_t lineBegin = 0;
    std::size_t lineEnd = 0;
    std::string_view name;
};

// The line ends of one text, for a scan that only moves forward (the search
// for headers through a whole text). The first bytes of a line are looked at
// one by one; past them, the next CR and the next LF are found with memchr,
// as fast as the C library can, and each is kept until the scan passes it, so
// a text of LFs alone is searched for a CR once, not once a line.
class LineEnds {
public:
    explicit LineEnds(std::string_view text) : m_text(text) {}

    // Where the line that holds `pos` ends, as lineEnd; `pos` never goes back.
    std::size_t from(std::size_t pos)
    {
        const char *const data = m_text.data();
        const std::size_t size = m_text.size();
        for (const std::size_t near = std::min(size, pos + 16); pos < near; ++pos) {
            if (data[pos] == '\r' || data[pos] == '\n')
                return pos;
        }
        if (pos >= size)
            return size;
        return std::min(next(m_cr, '\r', pos), next(m_lf, '\n', pos));
    }

private:
    // The first of a byte at or after `from` is at `at` (the text's size: none).
    struct Found {
        std::size_t from = std::string_view::npos;
        std::size_t at = 0;
    };

    std::size_t next(Found &found, char byte, std::size_t pos)
    {
        if (found.from > pos || found.at < pos) { // not searched from here, or passed
            const void *hit = std::memchr(m_text.data() + pos, byte, m_text.size() - pos);
            found = {pos, hit ? std::size_t(static_cast<const char *>(hit) - m_text.data()) : m_text.size()};
        }
        return found.at;
    }

    std::string_view m_text;
    Found m_cr, m_lf;
};

// The first header line that starts at or after `from`, which is the start
// of a line or the line end before one. Looks at the first bytes of each line
// and passes over the rest, so any text costs about one read of it.
bool nextHeader(std::string_view text, std::size_t from, Header &header, LineEnds &ends)
{
    const std::size_t size = text.size();
    std::size_t pos = from;
    while (pos < size) {
        if (isLineEnd(text[pos])) { // a CR LF reads as two line ends here: the line between is empty
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        if (text[pos] == ByteOrderMark[0] && text.substr(pos, ByteOrderMark.size()) == ByteOrderMark)
            pos += ByteOrderMark.size();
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

// Where a section stands in the text: its header line's bytes end at
// headerEnd; its lines run from there (the header's line end first) to
// bodyEnd, the start of the next header line or the end of the text.
struct Place {
    std::size_t headerEnd = 0;
    std::size_t bodyEnd = 0;
};

// The first section of each name in `lowerNames` (distinct, lower case), in
// one pass that stops once every name is found.
std::vector<std::optional<Place>> locate(std::string_view text, const std::vector<std::string> &lowerNames)
{
    std::vector<std::optional<Place>> places(lowerNames.size());
    if (lowerNames.empty())
        return places;
    std::unordered_map<std::string_view, std::size_t> wanted;
    wanted.reserve(lowerNames.size());
    for (std::size_t i = 0; i < lowerNames.size(); ++i)
        wanted.emplace(lowerNames[i], i);

    // Most headers of a large file are none of the names asked for: their
    // length or first letter says so before any lookup.
    std::size_t shortest = lowerNames[0].size(), longest = 0;
    bool firstLetters[256] = {};
    for (const std::string &name : lowerNames) {
        shortest = std::min(shortest, name.size());
        longest = std::max(longest, name.size());
        firstLetters[static_cast<unsigned char>(name.empty() ? '\0' : name[0])] = true;
    }

    std::size_t missing = lowerNames.size();
    std::optional<Place> *open = nullptr; // found, its end not yet
    std::string lowered;
    Header header;
    LineEnds ends(text);
    for (std::size_t from = 0; nextHeader(text, from, header, ends); from = header.lineEnd) {
        if (open) {
            (*open)->bodyEnd = header.lineBegin;
            open = nullptr;
            if (missing == 0)
                break;
        }
        const std::size_t length = header.name.size();
        if (length < shortest || length > longest
            || !firstLetters[static_cast<unsigned char>(length == 0 ? '\0' : lowerAscii(header.name[0]))])
            continue;
        lowered.assign(header.name);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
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
KeyLines findKeys(std::string_view lines, const std::vector<std::string_view> &lowerKeys, bool needLast)
{
    KeyLines result;
    result.found.resize(lowerKeys.size());
    std::size_t missing = lowerKeys.size();
    std::size_t shortest = std::string_view::npos, longest = 0;
    for (std::string_view key : lowerKeys) {
        shortest = std::min(shortest, key.size());
        longest = std::max(longest, key.size());
    }

    LineWalker walker(lines, 0);
    Line line;
    if (walker.next(line))
        result.lastKey = line;
    while ((missing > 0 || needLast) && walker.next(line)) {
        const LineMeaning meaning = classify(lines.substr(line.begin, line.end - line.begin));
        if (meaning.kind != LineMeaning::Key)
            continue;
        result.lastKey = line;
        if (missing == 0 || meaning.name.size() < shortest || meaning.name.size() > longest)
            continue;
        for (std::size_t i = 0; i < lowerKeys.size(); ++i) {
            if (!result.found[i] && sameName(meaning.name, lowerKeys[i])) {
                result.found[i] = line;
                --missing;
                break;
            }
        }
    }
    return result;
}

// A key line's value as read: after the first "=", blanks trimmed, one
// matching pair of quotes around it taken off, cut to the longest value read.
std::string_view valueOf(std::string_view keyLine)
{
    std::string_view value = trimBlanks(keyLine.substr(keyLine.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, IniDocument::MaxValueLength);
}

// Where the value of a key line starts: after the "=" and the blanks that
// follow it.
std::size_t valueStart(std::string_view text, const Line &line)
{
    std::size_t start = text.find('=', line.begin) + 1;
    while (start < line.end && isBlank(text[start]))
        ++start;
    return start;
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

std::vector<std::string_view> views(const std::vector<std::string> &strings)
{
    return {strings.begin(), strings.end()};
}

constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

} // namespace

IniDocument::IniDocument(ByteBuffer &&bytes)
{
    const std::string_view file = bytes.view();
    if (file.starts_with(Utf16LEMark) || file.starts_with(Utf16BEMark)) {
        m_encoding = file.starts_with(Utf16LEMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
        m_text = ByteBuffer::copyOf(utf16::toBytes(file, m_encoding == Encoding::Utf16BE));
        if (file.size() % 2 != 0)
            m_oddByte = file.substr(file.size() - 1);
        m_file = std::move(bytes);
        return;
    }
    m_encoding = file.starts_with(ByteOrderMark) ? Encoding::Utf8 : Encoding::Bytes;
    m_text = std::move(bytes);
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
    const std::string_view content = text();
    const Grouped grouped = group(keys, [](const Key &k) { return k.section; }, [](const Key &k) { return k.key; });
    const std::vector<std::optional<Place>> places = locate(content, grouped.sections);

    std::vector<std::vector<std::optional<std::string_view>>> values(grouped.sections.size());
    for (std::size_t s = 0; s < grouped.sections.size(); ++s) {
        values[s].resize(grouped.keys[s].size());
        if (!places[s])
            continue;
        const std::string_view lines =
            content.substr(places[s]->headerEnd, places[s]->bodyEnd - places[s]->headerEnd);
        const KeyLines found = findKeys(lines, views(grouped.keys[s]), false);
        for (std::size_t k = 0; k < found.found.size(); ++k) {
            if (const auto &line = found.found[k])
                values[s][k] = valueOf(lines.substr(line->begin, line->end - line->begin));
        }
    }

    std::vector<std::optional<std::string>> result(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const auto &value = values[grouped.slot[i].first][grouped.slot[i].second])
            result[i] = std::string(*value);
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

// Written one by one, the entries would give this: a key present in the text
// keeps its line up to its value, and its value becomes the last one written
// for it; the keys a section lacks follow its last key line, in the order
// first written, spelt as first written, each with the last value written
// for it; the sections the text lacks follow at its end in the same way. So
// each section is searched once, and the changes are noted beside the text,
// which is not copied.
void IniDocument::write(std::span<const Entry> entries)
{
    applyChanges();
    const std::string_view content = text();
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

    const std::vector<std::optional<Place>> places = locate(content, grouped.sections);

    // The changes to the text, by where they stand. A value comes before an
    // insertion at the same place (an empty value at the end of a last line
    // without a line end).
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
        const std::string_view lines = content.substr(base, places[s]->bodyEnd - base);
        const KeyLines found = findKeys(lines, views(grouped.keys[s]), true);
        std::string insertion;
        for (std::size_t k = 0; k < grouped.keys[s].size(); ++k) {
            if (const auto &line = found.found[k]) {
                const std::size_t start = valueStart(lines, *line);
                changes.push_back({base + start, line->end - start, entries[written[s][k].second].value});
            } else {
                insertion.append(keyLine(s, k));
            }
        }
        if (!insertion.empty()) {
            const Line &last = found.lastKey;
            if (last.next == last.end) // the text's last line, without a line end
                insertion.insert(0, NewLine);
            changes.push_back({base + last.next, 0, std::move(insertion)});
        }
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.offset < b.offset; });

    m_changes = std::move(changes);
    if (!added.empty()) {
        const std::vector<std::string_view> before = textPieces();
        if (!before.empty() && !isLineEnd(before.back().back()))
            m_tail.append(NewLine);
        m_tail.append(added);
    }
    if (isUtf16())
        encodeText();
}

void IniDocument::encodeText()
{
    applyChanges();
    std::string encoded;
    encoded.reserve(2 * text().size() + m_oddByte.size());
    utf16::appendAsUnits(encoded, text(), m_encoding == Encoding::Utf16BE);
    encoded += m_oddByte;
    m_file = ByteBuffer::copyOf(encoded);
}

IniDocument::IniDocument(const IniDocument &other)
    : m_encoding(other.m_encoding)
    , m_text(ByteBuffer::copyOf(other.text()))
    , m_changes(other.m_changes)
    , m_tail(other.m_tail)
    , m_file(ByteBuffer::copyOf(other.m_file.view()))
    , m_oddByte(other.m_oddByte)
{
}

IniDocument &IniDocument::operator=(const IniDocument &other)
{
    if (this != &other)
        *this = IniDocument(other);
    return *this;
}

std::vector<std::string_view> IniDocument::pieces() const
{
    if (isUtf16())
        return {m_file.view()};
    return textPieces();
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
    for (const std::string_view piece : pieces())
        joined.append(piece);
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
    joined.m_text = ByteBuffer(size);
    char *to = joined.m_text.data();
    for (const std::string_view piece : parts) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    }
    return joined;
}

} // namespace layout
