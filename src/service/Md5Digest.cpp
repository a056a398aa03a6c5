/*
 * Computes an MD5 digest with OpenSSL's one-shot EVP_Digest and hex-encodes it.
 */
#include "service/Md5Digest.h"

#include "service/HexText.h"

#include <openssl/evp.h>

namespace talvik {

std::optional<std::string> Md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return std::nullopt;
    // length is the size EVP reports, 16 bytes for MD5, giving 32 hex digits.
    return LowerHex({ reinterpret_cast<const char*>(digest), length });
}

} // namespace talvik
