#pragma once

#include <string>
#include <string_view>

namespace layout {

inline constexpr int MinStationCount = 1;
inline constexpr int MaxStationCount = 60;

enum class CountOutcome {
    Empty,      // nothing but blanks and control characters
    NotANumber, // the whole text does not convert
    OutOfRange, // a number, but not from 1 to 60
    Valid,
};

struct CountCheck {
    CountOutcome outcome;
    int count = 0; // set when outcome is Valid
};

// Checks the count field's text. Blank text is tested after trimming; the
// conversion gets the untrimmed text, so "12 " does not convert.
CountCheck checkCount(std::string_view text);

// The conversion error's message for a text that is not an integer.
std::string notAnIntegerMessage(std::string_view text);

} // namespace layout
