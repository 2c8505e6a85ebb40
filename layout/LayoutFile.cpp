#include "LayoutFile.h"

#include "ComponentName.h"

#include <algorithm>

namespace layout {
namespace {

constexpr const char *CountSection = "sys";

std::string markerSection(int n)
{
    return "PC" + std::to_string(n);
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
    file.writeInteger(CountSection, "count", static_cast<std::int32_t>(markers.size() + 1));
    for (const MarkerRecord &marker : markers) {
        if (marker.name.empty())
            continue;
        file.writeString(marker.name, "Caption", marker.caption);
        file.writeInteger(marker.name, "Left", marker.left);
        file.writeInteger(marker.name, "Top", marker.top);
        file.writeInteger(marker.name, "Width", marker.width);
        file.writeInteger(marker.name, "Height", marker.height);
    }
}

LoadedLayout loadLayout(const IniDocument &file, std::span<const std::string> controlNames)
{
    LoadedLayout loaded;
    const std::int32_t count = file.readInteger(CountSection, "count", 0);
    const int markerCount = std::clamp<std::int64_t>(std::int64_t{count} - 1, 0, MaxLoadedMarkers);

    std::vector<std::string> taken(controlNames.begin(), controlNames.end());
    for (int n = 1; n <= markerCount; ++n) {
        const std::string section = markerSection(n);
        std::string caption = file.readString(section, "Caption", "");
        if (auto error = componentNameError(caption, taken)) {
            loaded.refusedCaption = std::move(caption);
            loaded.error = std::move(*error);
            break;
        }
        if (!caption.empty())
            taken.push_back(caption);
        loaded.markers.push_back({caption, caption,
                                  file.readInteger(section, "Left", 0),
                                  file.readInteger(section, "Top", 0),
                                  file.readInteger(section, "Width", 0),
                                  file.readInteger(section, "Height", 0)});
    }
    return loaded;
}

} // namespace layout
