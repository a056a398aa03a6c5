#include "app/Base64.h"

#include <openssl/evp.h>

namespace talvik {

std::string EncodeBase64(std::string_view bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool DecodeBase64(std::string_view text, std::string& bytes)
{
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    // EVP_DecodeBlock skips surrounding blanks and accepts them inside; we want none at all.
    if (text.find_first_of(" \t\r\n\v\f") != std::string_view::npos)
        return false;
    if (text.empty())
        return true;
    std::string decoded(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes; take them off again.
    std::size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;
    decoded.resize(static_cast<std::size_t>(length) - padding);
    bytes = std::move(decoded);
    return true;
}

} // namespace talvik
