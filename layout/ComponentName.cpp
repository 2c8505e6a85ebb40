/*
 * Decides whether a proposed component name can be used, testing for empty, then malformed, then
 * taken, and returning at the first that applies; letters are compared as ASCII, whatever the
 * locale.
 */
#include "ComponentName.h"

#include <algorithm>

namespace layout {
namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool isValidIdentifier(std::string_view name)
{
    if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_'))
        return false;
    // The empty test above makes begin() + 1 valid; a one-character name leaves an empty range,
    // which passes.
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
    });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::optional<std::string> componentNameError(std::string_view name,
                                              std::span<const std::string> taken)
{
    // Must precede the identifier check, which rejects empty names.
    if (name.empty())
        return std::nullopt;
    if (!isValidIdentifier(name))
        return "''" + std::string(name) + "'' is not a valid component name";
    const bool clash = std::any_of(taken.begin(), taken.end(),
                                   [&](const std::string &other) { return equalsIgnoringCase(name, other); });
    if (clash)
        return "A component named " + std::string(name) + " already exists";
    return std::nullopt;
}

} // namespace layout
