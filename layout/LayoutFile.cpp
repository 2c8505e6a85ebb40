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

LoadedLayout loadLayout(const IniDocument &file, std::span<const std::string> controlNames)
{
    LoadedLayout loaded;
    const std::int32_t count = file.readInteger(CountSection, "count", 0);
    const int markerCount = std::clamp<std::int64_t>(std::int64_t{count} - 1, 0, MaxLoadedMarkers);

    // Every marker's keys in one read: the text is searched once.
    constexpr std::array<std::string_view, 5> MarkerKeys{"Caption", "Left", "Top", "Width", "Height"};
    std::vector<std::string> sections;
    sections.reserve(std::size_t(markerCount));
    for (int n = 1; n <= markerCount; ++n)
        sections.push_back(markerSection(n));
    std::vector<IniDocument::Key> keys;
    keys.reserve(sections.size() * MarkerKeys.size());
    for (const std::string &section : sections) {
        for (std::string_view key : MarkerKeys)
            keys.push_back({section, key});
    }
    const std::vector<std::optional<std::string>> values = file.read(keys);
    const auto integer = [&](std::size_t index) {
        return values[index] ? textToInt(*values[index]).value_or(0) : 0;
    };

    std::vector<std::string> taken(controlNames.begin(), controlNames.end());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t first = i * MarkerKeys.size();
        std::string caption = values[first].value_or("");
        if (auto error = componentNameError(caption, taken)) {
            loaded.refusedCaption = std::move(caption);
            loaded.error = visibleInMessage(std::move(*error));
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
