#pragma once

#include "platform/Result.h"

#include <string>

namespace talvik {

// Keeps the service key out of the configuration file in the clear: it is stored enciphered
// (AES-256-GCM) under the user's own key from the key folder, as a marked printable text.

// Marks a protected value; anything without it is a key typed into the file in the clear.
inline constexpr const char* ProtectedKeyMark = "talvik-aes256gcm:";

// Enciphers the key, making the user's key on first use: the value to store. Fails with an error
// text when that is impossible; the key itself never appears in the error text.
[[nodiscard]] Result<std::string> ProtectKey(
    const std::string& plainKey, const std::string& keyFolder);

// The key a stored value stands for: an unmarked value as it is; a marked value deciphered, or
// the empty text when it cannot be (another user's key folder, a damaged value or key file).
std::string UnprotectKey(const std::string& storedValue, const std::string& keyFolder);

} // namespace talvik
