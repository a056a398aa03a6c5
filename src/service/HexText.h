#pragma once

#include <string>
#include <string_view>

namespace talvik {

// Bytes as lowercase hexadecimal digits, two a byte, high nibble first.
std::string LowerHex(std::string_view bytes);

} // namespace talvik
