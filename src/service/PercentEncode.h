#pragma once

#include <optional>
#include <string>

namespace talvik {

// Percent-encodes a byte string for a query value: A-Z, a-z, 0-9 and "-._~" stay, every other
// byte becomes "%" and two uppercase hexadecimal digits. Nothing when the HTTP library cannot
// encode it (out of memory, or a text too long for the library).
[[nodiscard]] std::optional<std::string> PercentEncode(const std::string& bytes);

} // namespace talvik
