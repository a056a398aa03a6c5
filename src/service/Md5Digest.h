#pragma once

#include <string>

namespace talvik {

// MD5 of a byte string as 32 lowercase hexadecimal digits, high nibble first. False only when the
// crypto library cannot compute the digest (for example with MD5 disabled in its configuration).
bool Md5Hex(const std::string& bytes, std::string& hex);

} // namespace talvik
