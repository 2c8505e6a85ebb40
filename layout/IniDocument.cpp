#include "IniDocument.h"

#include "IntText.h"

#include <algorithm>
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

// Goes through the lines of a text. The next CR and the next LF are each
// found once with memchr and kept until passed, so a text of only lone CRs
// or only LFs still costs one pass.
class LineWalker {
public:
    LineWalker(std::string_view text, std::size_t from) : m_text(text), m_pos(from) {}

    bool next(Line &line)
    {
        if (m_pos >= m_text.size())
            return false;
        const std::size_t end = std::min(find('\n', m_lf), find('\r', m_cr));
        std::size_t next = end;
        if (end < m_text.size())
            next = (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n') ? end + 2 : end + 1;
        line = {m_pos, end, next};
        m_pos = next;
        return true;
    }

private:
    std::size_t find(char c, std::size_t &kept)
    {
        if (kept == Unknown || kept < m_pos) {
            const void *hit = std::memchr(m_text.data() + m_pos, c, m_text.size() - m_pos);
            kept = hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - m_text.data()) : m_text.size();
        }
        return kept;
    }

    static constexpr std::size_t Unknown = static_cast<std::size_t>(-1);
    std::string_view m_text;
    std::size_t m_pos;
    std::size_t m_lf = Unknown;
    std::size_t m_cr = Unknown;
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

// The first header line that starts at or after `from`. Looks only at the
// "[" bytes of the text (found with memchr) and the few bytes before each, so
// a search costs little more than reading the text once.
bool nextHeader(std::string_view text, std::size_t from, Header &header)
{
    std::size_t open = from;
    while (open < text.size()) {
        const void *hit = std::memchr(text.data() + open, '[', text.size() - open);
        if (!hit)
            return false;
        open = static_cast<std::size_t>(static_cast<const char *>(hit) - text.data());
        // Only blanks, after a byte-order mark, may stand before it on its line.
        std::size_t start = open;
        while (start > 0 && isBlank(text[start - 1]))
            --start;
        if (start >= ByteOrderMark.size()
            && text.substr(start - ByteOrderMark.size(), ByteOrderMark.size()) == ByteOrderMark)
            start -= ByteOrderMark.size();
        if (start == 0 || isLineEnd(text[start - 1])) {
            std::size_t end = open + 1;
            while (end < text.size() && !isLineEnd(text[end]))
                ++end;
            const std::string_view line = text.substr(start, end - start);
            const LineMeaning meaning = classify(line);
            if (meaning.kind == LineMeaning::Section) {
                header = {start, end, meaning.name};
                return true;
            }
            open = end;
            continue;
        }
        ++open;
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

    std::size_t missing = lowerNames.size();
    std::optional<Place> *open = nullptr; // found, its end not yet
    std::string lowered;
    Header header;
    for (std::size_t from = 0; nextHeader(text, from, header); from = header.lineEnd) {
        if (open) {
            (*open)->bodyEnd = header.lineBegin;
            open = nullptr;
            if (missing == 0)
                break;
        }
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

// A section's lines, from its header's line end on: the first line walked is
// what is left of the header line. Finds the first key line of the name
// (lower case) and the last key line before it (the header when none).
std::optional<Line> findKey(std::string_view section, std::string_view lowerKey, Line &lastKey)
{
    LineWalker lines(section, 0);
    Line line;
    lastKey = {0, 0, 0};
    if (lines.next(line))
        lastKey = line;
    while (lines.next(line)) {
        const LineMeaning meaning = classify(section.substr(line.begin, line.end - line.begin));
        if (meaning.kind != LineMeaning::Key)
            continue;
        if (sameName(meaning.name, lowerKey))
            return line;
        lastKey = line;
    }
    return std::nullopt;
}

std::string_view valueOf(std::string_view keyLine)
{
    return trimBlanks(keyLine.substr(keyLine.find('=') + 1)).substr(0, IniDocument::MaxValueLength);
}

// Writes one key into a section's lines held apart (see findKey).
void writeKey(std::string &section, std::string_view key, std::string_view value)
{
    Line lastKey;
    if (const auto line = findKey(section, asciiLower(trimBlanks(key)), lastKey)) {
        // The key's spelling and the blanks before its value stay.
        std::size_t start = section.find('=', line->begin) + 1;
        while (start < line->end && isBlank(section[start]))
            ++start;
        section.replace(start, line->end - start, value);
        return;
    }
    std::string added;
    if (lastKey.next == lastKey.end) // the text's last line, without a line end
        added.append(NewLine);
    added.append(key).append("=").append(value).append(NewLine);
    section.insert(lastKey.next, added);
}

} // namespace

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
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> nameIndex;
    std::vector<std::size_t> sectionOf;
    sectionOf.reserve(keys.size());
    for (const Key &k : keys) {
        const auto [slot, added] = nameIndex.try_emplace(asciiLower(trimBlanks(k.section)), names.size());
        if (added)
            names.push_back(slot->first);
        sectionOf.push_back(slot->second);
    }
    const std::vector<std::optional<Place>> places = locate(m_text, names);

    std::vector<std::optional<std::string>> values(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::optional<Place> &place = places[sectionOf[i]];
        if (!place)
            continue;
        const std::string_view lines = std::string_view(m_text).substr(place->headerEnd, place->bodyEnd - place->headerEnd);
        Line lastKey;
        if (const auto line = findKey(lines, asciiLower(trimBlanks(keys[i].key)), lastKey))
            values[i] = std::string(valueOf(lines.substr(line->begin, line->end - line->begin)));
    }
    return values;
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

// Each section written is taken apart once, from its header's line end to
// the next header: the entries are applied to these pieces in turn, and the
// text is put together again around them. A section the text lacks starts as
// a new header's line end and goes at the end, in the order first written.
void IniDocument::write(std::span<const Entry> entries)
{
    struct Written {
        std::string lowerName;
        std::string header; // for a new section, its header line
        std::optional<Place> place;
        std::string lines;
        bool started = false;
    };
    std::vector<Written> sections;
    std::unordered_map<std::string, std::size_t> sectionIndex;
    std::vector<std::size_t> sectionOf;
    for (const Entry &entry : entries) {
        std::string lower = asciiLower(trimBlanks(entry.section));
        const auto [slot, added] = sectionIndex.try_emplace(lower, sections.size());
        if (added)
            sections.push_back({std::move(lower), {}, {}, {}, false});
        sectionOf.push_back(slot->second);
    }
    std::vector<std::string> names;
    for (const Written &section : sections)
        names.push_back(section.lowerName);
    const std::vector<std::optional<Place>> places = locate(m_text, names);

    std::vector<std::size_t> added; // new sections, in the order first written
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Written &section = sections[sectionOf[i]];
        if (!section.started) {
            section.started = true;
            section.place = places[sectionOf[i]];
            if (section.place) {
                section.lines = m_text.substr(section.place->headerEnd, section.place->bodyEnd - section.place->headerEnd);
            } else {
                section.header = "[" + entries[i].section + "]";
                section.lines = NewLine;
                added.push_back(sectionOf[i]);
            }
        }
        writeKey(section.lines, entries[i].key, entries[i].value);
    }

    std::vector<const Written *> present;
    for (const Written &section : sections) {
        if (section.place)
            present.push_back(&section);
    }
    std::sort(present.begin(), present.end(),
              [](const Written *a, const Written *b) { return a->place->headerEnd < b->place->headerEnd; });

    std::size_t size = m_text.size();
    for (const Written &section : sections)
        size += section.header.size() + section.lines.size() + NewLine.size();
    std::string text;
    text.reserve(size);
    std::size_t copied = 0;
    for (const Written *section : present) {
        text.append(m_text, copied, section->place->headerEnd - copied);
        text.append(section->lines);
        copied = section->place->bodyEnd;
    }
    text.append(m_text, copied);
    if (!added.empty() && !text.empty() && !isLineEnd(text.back()))
        text.append(NewLine);
    for (std::size_t index : added)
        text.append(sections[index].header).append(sections[index].lines);
    m_text = std::move(text);
}

} // namespace layout
