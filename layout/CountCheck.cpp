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
    // Appended piece by piece: GCC 12 warns (wrongly) about overlapping
    // copies in the chain of operator+ that starts from a string literal.
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return message;
}

} // namespace layout
