/*
 * Computes SHA-256 through OpenSSL's EVP and HMAC calls. It returns lowercase hex for a plain
 * digest and raw bytes for an HMAC, and none whenever OpenSSL reports failure.
 */
#include "service/Sha256Digest.h"

#include "service/HexText.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

namespace talvik {

std::optional<std::string> Sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // length is what OpenSSL wrote, 32 bytes for SHA-256, hence 64 hex digits.
    return LowerHex({ reinterpret_cast<const char*>(digest), length });
}

std::optional<std::string> HmacSha256(std::string_view key, std::string_view data)
{
    // HMAC takes the key length as int, so a longer key cannot be passed and gives none.
    if (key.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length)
        == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(mac), length);
}

} // namespace talvik
