#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// Standard base64 with padding, as one line.
std::string EncodeBase64(std::string_view bytes);
// The bytes of a text; nothing for a text that is not canonical padded base64 (wrong length,
// foreign characters).
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace talvik
