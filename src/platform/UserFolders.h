#pragma once

#include <string>
#include <string_view>

namespace talvik {

// The user's home folder: $HOME when it is an absolute path, else the home folder of the user's
// account. Empty when neither is known.
std::string HomeFolder();

// One of the user's base folders: the environment variable's value when it is an absolute path
// (a relative one is ignored, as the base-folder rules ask), else the home folder followed by
// `underHome` (such as "/.local/state"). Empty when no home folder is known.
std::string UserBaseFolder(const char* variable, std::string_view underHome);

} // namespace talvik
