/*
 * Hex-encodes bytes through a sixteen-digit lookup table.
 */
#include "service/HexText.h"

namespace talvik {

std::string LowerHex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // The cast keeps bytes above 0x7F from indexing negatively; 0xA7 gives 'a' then '7'.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(Digits[byte >> 4]);
        hex.push_back(Digits[byte & 0x0F]);
    }
    return hex;
}

} // namespace talvik
