#pragma once

#include <string>
#include <string_view>

namespace talvik::test {

// The bytes of a text in UTF-16LE, built by hand so fixtures do not rely on the code under test.
inline std::string Utf16LeBytes(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A UTF-16LE file: byte-order mark, then the text.
inline std::string Utf16LeFile(std::u16string_view text)
{
    return std::string("\xFF\xFE") + Utf16LeBytes(text);
}

} // namespace talvik::test
