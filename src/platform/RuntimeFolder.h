#pragma once

#include <string>
#include <system_error>

namespace talvik {

// Where the program keeps the user's runtime files when no login session named a folder for them
// ($XDG_RUNTIME_DIR): `talvik/runtime` in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache). Empty when no home folder is known.
std::string PrivateRuntimeFolder();

// Makes `path` a runtime folder as the base-folder rules want one: a folder, not a link, that the
// effective user owns and that no one else may enter (mode 0700). A missing one is made; one of
// the user's own with another mode is set to 0700; anything else is refused with why.
[[nodiscard]] std::error_code PrepareRuntimeFolder(const std::string& path);

// When $XDG_RUNTIME_DIR is unset or empty, as where no login session exists, sets it to
// PrivateRuntimeFolder() once PrepareRuntimeFolder accepts it; otherwise leaves it as it is and
// says why. It changes the environment: call it before any thread exists.
[[nodiscard]] std::error_code ProvideRuntimeFolder();

} // namespace talvik
