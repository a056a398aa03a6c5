#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// SHA-256 of a byte string as 64 lowercase hexadecimal digits. Nothing only when the crypto
// library cannot compute it.
[[nodiscard]] std::optional<std::string> Sha256Hex(std::string_view bytes);

// HMAC-SHA256 of the data under the key: the 32 raw bytes. Nothing only when the crypto library
// cannot compute it.
[[nodiscard]] std::optional<std::string> HmacSha256(std::string_view key, std::string_view data);

} // namespace talvik
