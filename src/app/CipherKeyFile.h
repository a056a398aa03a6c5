#pragma once

#include <string>

namespace talvik {

// The user's own random key that protects the service key in the configuration file. It lives
// in a file readable only by the user (0600) inside a folder only the user can enter (0700).

inline constexpr std::size_t CipherKeySize = 32;

// The folder the program keeps its key file in: $XDG_CONFIG_HOME/talvik, else
// $HOME/.config/talvik, else the home folder of the user's account. Empty if none is known.
std::string DefaultKeyFolder();

// The key file's path inside a key folder.
std::string CipherKeyPath(const std::string& folder);

// Reads the existing key; false when there is none or it is damaged.
bool ReadCipherKey(const std::string& folder, std::string& key);

// Reads the key, making the folder and the key on first use. Two processes doing this at once
// end with the same key: the new key is written in full to a temporary file and then linked
// into place, which fails for the one that comes second, who then reads the winner's key.
bool ObtainCipherKey(const std::string& folder, std::string& key, std::string& error);

} // namespace talvik
