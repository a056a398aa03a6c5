#pragma once

#include <string_view>

namespace talvik {

// The whole number at the start of a text, read as a C conversion reads one: leading blanks
// (space, \t, \n, \v, \f, \r) skipped, one optional sign, then the decimal digits up to the first
// other character. A text without digits reads as 0.
struct LeadingInteger {
    int Value = 0; // held to int's range
    bool InRange = true; // false when the number lies beyond int's range and Value is its bound
};

[[nodiscard]] LeadingInteger ReadLeadingInteger(std::string_view text);

} // namespace talvik
