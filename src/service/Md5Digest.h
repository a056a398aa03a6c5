#pragma once

#include <optional>
#include <string>

namespace talvik {

// MD5 of a byte string as 32 lowercase hexadecimal digits, high nibble first. Nothing only when
// the crypto library cannot compute the digest (for example with MD5 disabled in its
// configuration).
[[nodiscard]] std::optional<std::string> Md5Hex(const std::string& bytes);

} // namespace talvik
