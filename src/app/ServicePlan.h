#pragma once

#include <algorithm>

namespace talvik {

// What the account's plan with the translation service allows. The entry plan takes 1 request a
// second of up to 1,000 characters; higher plans take 10 or 100 requests a second of up to 6,000
// characters.

// A whole-number setting: the value it takes when none is given, and the range it is held to.
struct BoundedNumber {
    int Default;
    int Lowest;
    int Highest;

    int Bound(int value) const { return std::clamp(value, Lowest, Highest); }
};

inline constexpr BoundedNumber RequestsPerSecondRange { 1, 1, 100 };
inline constexpr BoundedNumber CharactersPerRequestRange { 1000, 100, 6000 };

// Whether the translation memory is looked in and written: 1 (on) or 0 (off).
inline constexpr BoundedNumber MemorySwitchRange { 1, 0, 1 };

} // namespace talvik
