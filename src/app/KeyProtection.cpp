#include "app/KeyProtection.h"

#include "app/Base64.h"
#include "app/CipherKeyFile.h"

#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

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

bool Encipher(
    const std::string& key, const std::string& nonce, const std::string& plain, std::string& sealed)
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
    if (ok)
        sealed = nonce + body + tag;
    OPENSSL_cleanse(body.data(), body.size());
    return ok;
}

bool Decipher(const std::string& key, const std::string& sealed, std::string& plain)
{
    if (sealed.size() < static_cast<std::size_t>(NonceSize + TagSize))
        return false;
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
    if (ok)
        plain = result;
    OPENSSL_cleanse(result.data(), result.size());
    return ok;
}

} // namespace

bool ProtectKey(const std::string& plainKey, const std::string& keyFolder, std::string& storedValue,
    std::string& error)
{
    std::string key;
    if (!ObtainCipherKey(keyFolder, key, error))
        return false;
    std::string nonce(NonceSize, '\0');
    std::string sealed;
    const bool ok
        = RAND_bytes(Bytes(nonce), NonceSize) == 1 && Encipher(key, nonce, plainKey, sealed);
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        error = "无法加密密钥";
        return false;
    }
    storedValue = ProtectedKeyMark + EncodeBase64(sealed);
    return true;
}

std::string UnprotectKey(const std::string& storedValue, const std::string& keyFolder)
{
    if (!storedValue.starts_with(ProtectedKeyMark))
        return storedValue;
    std::string sealed;
    if (!DecodeBase64(std::string_view(storedValue).substr(std::strlen(ProtectedKeyMark)), sealed))
        return {};
    std::string key, ignored;
    if (ReadCipherKey(keyFolder, key, ignored) != ReadOutcome::Read)
        return {};
    std::string plain;
    const bool ok = Decipher(key, sealed, plain);
    OPENSSL_cleanse(key.data(), key.size());
    return ok ? plain : std::string();
}

} // namespace talvik
