#include "IniDocument.h"

#include "IntText.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace layout {
namespace {

// How a line ends. Lines keep the ending they were read with; lines we write
// end in CR LF.
enum class Ending : unsigned char { None, Lf, Cr, CrLf };

std::string_view endingBytes(Ending ending)
{
    switch (ending) {
    case Ending::Lf:
        return "\n";
    case Ending::Cr:
        return "\r";
    case Ending::CrLf:
        return "\r\n";
    case Ending::None:
        break;
    }
    return {};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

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
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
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

// The value of a line already known to be a key line.
std::string_view keyLineValue(std::string_view line)
{
    return trimBlanks(line.substr(line.find('=') + 1));
}

} // namespace

// The text is kept as pieces that point into one append-only byte store: the
// file's bytes first, then every line written since. A piece is either a run
// of untouched lines (its bytes include their line ends) or a single line
// without its line end plus the line end it had. Rewriting a key line points
// its piece at new bytes; nothing in the store is ever changed, so copying the
// document copies plain offsets.
//
// Only the first section of each name is live. A section holds its header
// line, then its lines up to and including its last key line, then its tail:
// the lines after the last key line, including any later section of a name
// already seen (such a section is never read or written, so it is kept as
// bytes). New keys go between the last key line and the tail.
struct IniDocument::Data {
    struct Piece {
        std::size_t offset = 0;
        std::size_t length = 0;
        Ending ending = Ending::None;
    };

    struct KeyEntry {
        std::string lowerName;
        std::size_t line; // index into Section::lines
        Piece value;      // where the value stands, blanks trimmed, so a read
                          // costs nothing however long the line
    };

    static constexpr std::size_t NoKey = static_cast<std::size_t>(-1);

    struct Section {
        Piece header;
        std::vector<Piece> lines; // [0, keyEnd): up to the last key line; the rest is the tail
        std::size_t keyEnd = 0;
        std::vector<KeyEntry> keys; // the first line of each key, in order
        // Built once a section has many keys so that lookups stay constant
        // time in large sections; maps a lower-cased name to an index in keys.
        std::unordered_map<std::string, std::size_t> keyIndex;

        static constexpr std::size_t IndexThreshold = 16;

        // An index into keys, or NoKey.
        std::size_t findKey(const std::string &lowerName) const
        {
            if (keys.size() >= IndexThreshold) {
                const auto found = keyIndex.find(lowerName);
                return found == keyIndex.end() ? NoKey : found->second;
            }
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].lowerName == lowerName)
                    return i;
            }
            return NoKey;
        }

        void addKey(std::string lowerName, std::size_t line, Piece value)
        {
            keys.push_back({std::move(lowerName), line, value});
            if (keys.size() == IndexThreshold) {
                keyIndex.reserve(keys.size() * 2);
                for (std::size_t i = 0; i < keys.size(); ++i)
                    keyIndex.emplace(keys[i].lowerName, i);
            } else if (keys.size() > IndexThreshold) {
                keyIndex.emplace(keys.back().lowerName, keys.size() - 1);
            }
        }
    };

    std::string store;
    std::vector<Piece> preamble; // lines before the first section
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> sectionIndex; // lower-cased name -> sections

    std::string_view text(const Piece &piece) const
    {
        return std::string_view(store).substr(piece.offset, piece.length);
    }

    // The value of a key line: after the first "=", blanks trimmed.
    Piece valueOf(const Piece &line) const
    {
        const std::string_view value = keyLineValue(text(line));
        return {static_cast<std::size_t>(value.data() - store.data()), value.size(), Ending::None};
    }

    Piece appendLine(std::string_view a, std::string_view b, std::string_view c)
    {
        Piece piece{store.size(), a.size() + b.size() + c.size(), Ending::CrLf};
        store.append(a).append(b).append(c);
        return piece;
    }

    void parse();
    static void addUntouched(std::vector<Piece> &pieces, std::size_t offset, std::size_t length);

    // A key's value as read: blanks trimmed, at most MaxValueLength bytes.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const
    {
        const auto found = sectionIndex.find(asciiLower(trimBlanks(section)));
        if (found == sectionIndex.end())
            return std::nullopt;
        const Section &target = sections[found->second];
        const std::size_t entry = target.findKey(asciiLower(trimBlanks(key)));
        if (entry == NoKey)
            return std::nullopt;
        return text(target.keys[entry].value).substr(0, MaxValueLength);
    }

    Piece &lastPiece();
    void endLastLine();
};

// Untouched lines that follow each other become one piece. A key line's piece
// never grows: it keeps its line end apart, and a key line without one is the
// text's last line.
void IniDocument::Data::addUntouched(std::vector<Piece> &pieces, std::size_t offset, std::size_t length)
{
    if (!pieces.empty()) {
        Piece &last = pieces.back();
        if (last.ending == Ending::None && last.offset + last.length == offset) {
            last.length += length;
            return;
        }
    }
    pieces.push_back({offset, length, Ending::None});
}

void IniDocument::Data::parse()
{
    const std::string_view all(store);
    Section *current = nullptr; // the live section lines are added to
    bool inRepeat = false;      // inside a later section of a name already seen

    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = pos;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n')
            ++end;
        Ending ending = Ending::None;
        std::size_t next = end;
        if (end < all.size()) {
            if (all[end] == '\n') {
                ending = Ending::Lf;
                next = end + 1;
            } else if (end + 1 < all.size() && all[end + 1] == '\n') {
                ending = Ending::CrLf;
                next = end + 2;
            } else {
                ending = Ending::Cr;
                next = end + 1;
            }
        }

        const std::string_view line = all.substr(pos, end - pos);
        const LineMeaning meaning = classify(line);
        if (meaning.kind == LineMeaning::Section) {
            auto [slot, added] = sectionIndex.try_emplace(asciiLower(meaning.name), sections.size());
            if (added) {
                sections.emplace_back();
                current = &sections.back();
                current->header = {pos, end - pos, ending};
                inRepeat = false;
            } else {
                inRepeat = true;
                addUntouched(current->lines, pos, next - pos);
            }
        } else if (meaning.kind == LineMeaning::Key && current && !inRepeat) {
            current->lines.push_back({pos, end - pos, ending});
            current->keyEnd = current->lines.size();
            std::string lowerName = asciiLower(meaning.name);
            if (current->findKey(lowerName) == NoKey)
                current->addKey(std::move(lowerName), current->keyEnd - 1, valueOf(current->lines.back()));
        } else if (current) {
            addUntouched(current->lines, pos, next - pos);
        } else {
            addUntouched(preamble, pos, next - pos);
        }
        pos = next;
    }
}

// The piece that holds the text's last line. Only called when the text is not
// empty; every piece holds at least one byte or a line end.
IniDocument::Data::Piece &IniDocument::Data::lastPiece()
{
    if (!sections.empty()) {
        Section &last = sections.back();
        return last.lines.empty() ? last.header : last.lines.back();
    }
    return preamble.back();
}

// Before anything is added after the text's last line, that line gets a line
// end if it has none.
void IniDocument::Data::endLastLine()
{
    if (sections.empty() && preamble.empty())
        return;
    Piece &last = lastPiece();
    if (last.ending != Ending::None)
        return;
    const std::string_view bytes = text(last);
    if (bytes.empty() || (bytes.back() != '\n' && bytes.back() != '\r'))
        last.ending = Ending::CrLf;
}

IniDocument::IniDocument() : d(std::make_unique<Data>()) {}

IniDocument::IniDocument(std::string_view bytes) : d(std::make_unique<Data>())
{
    d->store.assign(bytes);
    d->parse();
}

IniDocument::IniDocument(const IniDocument &other)
    : d(other.d ? std::make_unique<Data>(*other.d) : std::make_unique<Data>())
{
}

IniDocument::IniDocument(IniDocument &&) noexcept = default;

IniDocument &IniDocument::operator=(const IniDocument &other)
{
    if (this != &other)
        d = other.d ? std::make_unique<Data>(*other.d) : std::make_unique<Data>();
    return *this;
}

IniDocument &IniDocument::operator=(IniDocument &&) noexcept = default;

IniDocument::~IniDocument() = default;

// A moved-from document has no Data; it reads as empty and starts afresh on
// the first write.

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const
{
    const auto value = d ? d->value(section, key) : std::nullopt;
    return std::string(value ? *value : fallback);
}

std::int32_t IniDocument::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const
{
    const auto value = d ? d->value(section, key) : std::nullopt;
    return value ? textToInt(*value).value_or(fallback) : fallback;
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!d)
        d = std::make_unique<Data>();
    Data &data = *d;
    std::string lowerKey = asciiLower(trimBlanks(key));

    std::string lowerSection = asciiLower(trimBlanks(section));
    const auto found = data.sectionIndex.find(lowerSection);
    if (found == data.sectionIndex.end()) {
        data.endLastLine();
        Data::Section added;
        added.header = data.appendLine("[", section, "]");
        added.lines.push_back(data.appendLine(key, "=", value));
        added.keyEnd = 1;
        added.addKey(std::move(lowerKey), 0, data.valueOf(added.lines[0]));
        data.sectionIndex.emplace(std::move(lowerSection), data.sections.size());
        data.sections.push_back(std::move(added));
        return;
    }

    Data::Section &target = data.sections[found->second];
    if (const std::size_t entry = target.findKey(lowerKey); entry != Data::NoKey) {
        Data::KeyEntry &present = target.keys[entry];
        Data::Piece &line = target.lines[present.line];
        const Ending ending = line.ending;
        line = data.appendLine(key, "=", value);
        line.ending = ending;
        present.value = data.valueOf(line);
        return;
    }

    Data::Piece &before = target.keyEnd == 0 ? target.header : target.lines[target.keyEnd - 1];
    if (before.ending == Ending::None)
        before.ending = Ending::CrLf;
    // The tail after keyEnd is one piece of untouched lines, so this insert is cheap.
    const Data::Piece line = data.appendLine(key, "=", value);
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(target.keyEnd), line);
    target.addKey(std::move(lowerKey), target.keyEnd, data.valueOf(line));
    ++target.keyEnd;
}

void IniDocument::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    writeString(section, key, intToText(value));
}

std::string IniDocument::bytes() const
{
    std::string out;
    if (!d)
        return out;
    const Data &data = *d;
    const auto put = [&](const Data::Piece &piece) {
        out.append(data.text(piece));
        out.append(endingBytes(piece.ending));
    };
    std::size_t size = 0;
    const auto measure = [&](const Data::Piece &piece) {
        size += piece.length + endingBytes(piece.ending).size();
    };
    for (const Data::Piece &piece : data.preamble)
        measure(piece);
    for (const Data::Section &section : data.sections) {
        measure(section.header);
        for (const Data::Piece &piece : section.lines)
            measure(piece);
    }
    out.reserve(size);
    for (const Data::Piece &piece : data.preamble)
        put(piece);
    for (const Data::Section &section : data.sections) {
        put(section.header);
        for (const Data::Piece &piece : section.lines)
            put(piece);
    }
    return out;
}

} // namespace layout
