#pragma once

#include <string>
#include <system_error>

namespace talvik {

// Makes an absolute folder path and any missing parents, each made for the user only (0700).
// The folder itself, when it is the user's own but others may enter it, is closed to them; the
// parents that were there already are left as they are. Something other than a folder at the
// path gives ENOTDIR.
[[nodiscard]] std::error_code MakePrivateFolder(const std::string& folder);

} // namespace talvik
