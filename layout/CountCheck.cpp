#include "CountCheck.h"

#include "IntText.h"

#include <algorithm>

namespace layout {

CountCheck checkCount(std::string_view text)
{
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (blank)
        return {CountOutcome::Empty};

    const auto number = textToInt(text);
    if (!number)
        return {CountOutcome::NotANumber};
    if (*number < MinStationCount || *number > MaxStationCount)
        return {CountOutcome::OutOfRange};
    return {CountOutcome::Valid, *number};
}

std::string notAnIntegerMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace layout
