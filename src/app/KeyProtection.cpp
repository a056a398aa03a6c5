#include "app/KeyProtection.h"

#include "app/Base64.h"
#include "app/CipherKeyFile.h"

#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>

namespace talvik {

namespace {

constexpr int NonceSize = 12;
constexpr int TagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

// The mark is bound into the tag, so a value cannot be moved to another format unnoticed.
bool AddMark(EVP_CIPHER_CTX* context)
{
    int length = 0;
    return EVP_CipherUpdate(context, nullptr, &length,
               reinterpret_cast<const unsigned char*>(ProtectedKeyMark),
               static_cast<int>(std::strlen(ProtectedKeyMark)))
        == 1;
}

// The nonce, the enciphered text and the tag, one after the other; nothing when the cipher fails.
std::optional<std::string> Encipher(
    const std::string& key, const std::string& nonce, const std::string& plain)
{
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string body(plain.size(), '\0');
    std::string tag(TagSize, '\0');
    int length = 0, finalLength = 0;
    const bool ok = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce))
            == 1
        && AddMark(context.get())
        && EVP_EncryptUpdate(
               context.get(), Bytes(body), &length, Bytes(plain), static_cast<int>(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(context.get(), Bytes(body) + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    std::optional<std::string> sealed;
    if (ok)
        sealed = nonce + body + tag;
    OPENSSL_cleanse(body.data(), body.size());
    return sealed;
}

// The text Encipher sealed; nothing when it was sealed under another key or changed since.
std::optional<std::string> Decipher(const std::string& key, const std::string& sealed)
{
    if (sealed.size() < static_cast<std::size_t>(NonceSize + TagSize))
        return std::nullopt;
    const std::string nonce = sealed.substr(0, NonceSize);
    const std::string body = sealed.substr(NonceSize, sealed.size() - NonceSize - TagSize);
    std::string tag = sealed.substr(sealed.size() - TagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string result(body.size(), '\0');
    int length = 0, finalLength = 0;
    const bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce))
            == 1
        && AddMark(context.get())
        && EVP_DecryptUpdate(
               context.get(), Bytes(result), &length, Bytes(body), static_cast<int>(body.size()))
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), Bytes(result) + length, &finalLength) == 1;
    std::optional<std::string> plain;
    if (ok)
        plain = result;
    OPENSSL_cleanse(result.data(), result.size());
    return plain;
}

} // namespace

Result<std::string> ProtectKey(const std::string& plainKey, const std::string& keyFolder)
{
    Result<std::string> key = ObtainCipherKey(keyFolder);
    if (!key)
        return key;
    std::string nonce(NonceSize, '\0');
    std::optional<std::string> sealed;
    if (RAND_bytes(Bytes(nonce), NonceSize) == 1)
        sealed = Encipher(key.Value(), nonce, plainKey);
    OPENSSL_cleanse(key.Value().data(), key.Value().size());
    if (!sealed)
        return Result<std::string>::Failure("无法加密密钥");
    return ProtectedKeyMark + EncodeBase64(*sealed);
}

std::string UnprotectKey(const std::string& storedValue, const std::string& keyFolder)
{
    if (!storedValue.starts_with(ProtectedKeyMark))
        return storedValue;
    const std::optional<std::string> sealed
        = DecodeBase64(std::string_view(storedValue).substr(std::strlen(ProtectedKeyMark)));
    if (!sealed)
        return {};
    // A key file that cannot be used deciphers nothing: the value loads as empty, so the settings
    // window asks for it again, and the next save says what is wrong with the key file.
    Result<std::optional<std::string>> key = ReadCipherKey(keyFolder);
    if (!key || !key.Value())
        return {};
    std::optional<std::string> plain = Decipher(*key.Value(), *sealed);
    OPENSSL_cleanse(key.Value()->data(), key.Value()->size());
    return std::move(plain).value_or(std::string());
}

} // namespace talvik
