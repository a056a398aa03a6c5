#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace talvik {

// The user's own random key that protects the service key in the configuration file. It lives
// in a file readable only by the user (0600) inside a folder only the user can enter (0700).

inline constexpr std::size_t CipherKeySize = 32;

// The key file's path inside a key folder.
std::string CipherKeyPath(const std::string& folder);

// Reads the existing key: the key, or nothing when there is no key file. Fails, with the reason,
// when the file there must not be used: it is damaged, it is not a plain file, or another user
// owns it (who could read, or have chosen, every key it protects). A key file of our own that
// others may read (a copy or a restore that lost its mode) is closed to them again, mode 0600,
// before it is used; if that cannot be done, it is not used.
[[nodiscard]] Result<std::optional<std::string>> ReadCipherKey(const std::string& folder);

// Reads the key, making the folder and the key on first use. Two processes doing this at once
// end with the same key: the new key is written in full to a temporary file and then linked
// into place, which fails for the one that comes second, who then reads the winner's key.
[[nodiscard]] Result<std::string> ObtainCipherKey(const std::string& folder);

} // namespace talvik
