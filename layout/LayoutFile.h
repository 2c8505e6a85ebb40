#pragma once

#include "IniDocument.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace layout {

inline constexpr const char *LayoutFileName = "sys.ini";

// Load makes count - 1 markers. A hand-edited count could ask for two billion;
// this many is far above the 60 that OK makes and still loads in a moment.
inline constexpr int MaxLoadedMarkers = 1000;

// The largest layout file read or replaced. OK writes a few kilobytes; a file
// edited by hand may hold far more, but no layout needs 256 MiB, and a larger
// file (or one that gives a size of petabytes, as a sparse file can) is
// refused from its size before any of it is read.
inline constexpr std::uint64_t MaxLayoutFileBytes = std::uint64_t{256} << 20;

struct MarkerRecord {
    std::string caption;
    std::string name; // empty for a marker whose name was refused
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const MarkerRecord &, const MarkerRecord &) = default;
};

// The file's folder is the executable's: its path cut after the last "/".
std::string layoutFilePath(std::string_view executablePath);

// Writes count (markers plus one for the background picture) into [sys], then
// each named marker's five values into the section of its name. A marker
// without a name is counted but gets no section.
void saveLayout(std::span<const MarkerRecord> markers, IniDocument &file);

// What Load makes from a file: the markers in order, and, when a caption could
// not become a component name, that caption (its marker stays with the caption
// alone) and the error that ends Load.
struct LoadedLayout {
    std::vector<MarkerRecord> markers;
    std::optional<std::string> refusedCaption;
    std::string error;
};

// The file's text as UTF-8, for a message: the caller knows the code page of
// a file without a byte-order mark.
using TextToUtf8 = std::function<std::string(std::string_view)>;

// `controlNames` are the window's own component names, which no marker may
// take. The markers' captions and names are the file's bytes (UTF-8 where
// the file has a mark); the error is UTF-8, the refused caption in it as
// `shown` makes it (taken as UTF-8 already when none is given).
LoadedLayout loadLayout(const IniDocument &file, std::span<const std::string> controlNames,
                        const TextToUtf8 &shown = {});

} // namespace layout
