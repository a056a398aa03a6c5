#pragma once

#include <string>
#include <string_view>

namespace talvik {

// Standard base64 with padding, as one line.
std::string EncodeBase64(std::string_view bytes);
// False for anything that is not canonical padded base64 (wrong length, foreign characters).
bool DecodeBase64(std::string_view text, std::string& bytes);

} // namespace talvik
