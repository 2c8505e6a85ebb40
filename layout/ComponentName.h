#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace layout {

// An ASCII letter or "_", then ASCII letters, digits or "_".
bool isValidIdentifier(std::string_view name);

// Why `name` cannot name a component of the window, or nothing when it can.
// The empty name is always accepted; other names must be identifiers and must
// differ, ignoring ASCII letter case, from every name in `taken`.
std::optional<std::string> componentNameError(std::string_view name,
                                              std::span<const std::string> taken);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace layout
