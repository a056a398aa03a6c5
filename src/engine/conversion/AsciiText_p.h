#pragma once

#include <algorithm>
#include <string_view>

namespace talvik {

// Text of ASCII characters alone, which none of the local conversions changes.
inline bool IsAscii(std::string_view text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace talvik
