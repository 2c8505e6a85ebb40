#include "LayoutFile.h"

#include "ComponentName.h"
#include "IntText.h"

#include <algorithm>
#include <array>

namespace layout {
namespace {

constexpr const char *CountSection = "sys";

std::string markerSection(int n)
{
    return "PC" + std::to_string(n);
}

// A NUL byte would end the message where it stands (the error box reads it
// as C text); it shows as the symbol for NUL instead, the rest unchanged.
std::string visibleInMessage(std::string message)
{
    constexpr std::string_view NulSymbol = "\xE2\x90\x80"; // U+2400
    for (std::size_t at = message.find('\0'); at != std::string::npos; at = message.find('\0', at + NulSymbol.size()))
        message.replace(at, 1, NulSymbol);
    return message;
}

} // namespace

std::string layoutFilePath(std::string_view executablePath)
{
    const auto separator = executablePath.find_last_of('/');
    const auto folder = separator == std::string_view::npos ? std::string_view{}
                                                            : executablePath.substr(0, separator + 1);
    return std::string(folder) + LayoutFileName;
}

void saveLayout(std::span<const MarkerRecord> markers, IniDocument &file)
{
    // All keys in one update: the text is searched once, however large.
    std::vector<IniDocument::Entry> entries;
    entries.reserve(1 + 5 * markers.size());
    entries.push_back({CountSection, "count", intToText(static_cast<std::int32_t>(markers.size() + 1))});
    for (const MarkerRecord &marker : markers) {
        if (marker.name.empty())
            continue;
        entries.push_back({marker.name, "Caption", marker.caption});
        entries.push_back({marker.name, "Left", intToText(marker.left)});
        entries.push_back({marker.name, "Top", intToText(marker.top)});
        entries.push_back({marker.name, "Width", intToText(marker.width)});
        entries.push_back({marker.name, "Height", intToText(marker.height)});
    }
    file.write(entries);
}

LoadedLayout loadLayout(const IniDocument &file, std::span<const std::string> controlNames,
                        const TextToUtf8 &shown)
{
    LoadedLayout loaded;
    constexpr std::array<std::string_view, 5> MarkerKeys{"Caption", "Left", "Top", "Width", "Height"};
    // Sections PC<first> .. PC<last>, and their keys after `keys`.
    std::vector<std::string> sections;
    sections.reserve(MaxLoadedMarkers); // never moves: the keys point into it
    const auto markerKeys = [&](int first, int last, std::vector<IniDocument::Key> keys) {
        const std::size_t from = sections.size();
        for (int n = first; n <= last; ++n)
            sections.push_back(markerSection(n));
        for (std::size_t i = from; i < sections.size(); ++i) {
            for (std::string_view key : MarkerKeys)
                keys.push_back({sections[i], key});
        }
        return keys;
    };

    // Each read is one pass over the text. A file that OK wrote holds at most
    // 60 markers, which come with count in the first pass; a larger count
    // (only by hand) takes a second one.
    constexpr int FirstPass = 60;
    std::vector<std::optional<std::string>> values =
        file.read(markerKeys(1, FirstPass, {{CountSection, "count"}}));
    const std::int32_t count = values[0] ? textToInt(*values[0]).value_or(0) : 0;
    values.erase(values.begin());
    const int markerCount = std::clamp<std::int64_t>(std::int64_t{count} - 1, 0, MaxLoadedMarkers);
    if (markerCount > FirstPass) {
        std::vector<std::optional<std::string>> more = file.read(markerKeys(FirstPass + 1, markerCount, {}));
        values.insert(values.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    const auto integer = [&](std::size_t index) {
        return values[index] ? textToInt(*values[index]).value_or(0) : 0;
    };

    std::vector<std::string> taken(controlNames.begin(), controlNames.end());
    for (std::size_t i = 0; i < std::size_t(markerCount); ++i) {
        const std::size_t first = i * MarkerKeys.size();
        std::string caption = values[first].value_or("");
        if (auto error = componentNameError(caption, taken)) {
            loaded.refusedCaption = std::move(caption);
            // The message's own words are ASCII, the same in every code page.
            loaded.error = visibleInMessage(shown && !file.textIsUtf8() ? shown(*error) : std::move(*error));
            break;
        }
        if (!caption.empty())
            taken.push_back(caption);
        loaded.markers.push_back({caption, caption, integer(first + 1), integer(first + 2), integer(first + 3),
                                  integer(first + 4)});
    }
    return loaded;
}

} // namespace layout
