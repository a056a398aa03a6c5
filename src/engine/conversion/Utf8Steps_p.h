#pragma once

#include <cstddef>
#include <string_view>
#include <unicode/umachine.h>

namespace talvik {

// The length in bytes of the valid UTF-8 character that starts with this byte.
inline std::size_t Utf8CharacterLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0xE0 ? (byte < 0xC0 ? 1 : 2) : (byte < 0xF0 ? 3 : 4);
}

// The character of valid UTF-8 text at `at`, which moves on past it.
inline UChar32 NextCharacter(std::string_view utf8, std::size_t& at)
{
    const std::size_t length = Utf8CharacterLength(utf8[at]);
    const auto lead = static_cast<unsigned char>(utf8[at]);
    UChar32 c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t next = 1; next < length && at + next < utf8.size(); ++next)
        c = (c << 6) | (static_cast<unsigned char>(utf8[at + next]) & 0x3F);
    at += length;
    return c;
}

} // namespace talvik
