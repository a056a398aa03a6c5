/*
 * Converts between bytes and standard padded base64 with OpenSSL's EVP block functions, checking
 * text strictly before decoding it.
 */
#include "app/Base64.h"

#include <openssl/evp.h>

namespace talvik {

std::string EncodeBase64(std::string_view bytes)
{
    // Four characters for every three bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
    // writes; for example, 5 bytes take 8 + 1.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // EVP_DecodeBlock is lenient (blanks, stray padding); accept only the canonical form.
    const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    // An '=' is allowed only in the trailing padding.
    if (padding > 2 || text.find('=') < text.size() - padding)
        return std::nullopt;
    for (const char c : text.substr(0, text.size() - padding)) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '/')
            return std::nullopt;
    }
    if (text.empty())
        return std::string();
    std::string decoded(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; take them off again.
    decoded.resize(static_cast<std::size_t>(length) - padding);
    return decoded;
}

} // namespace talvik
