#pragma once

#include <string>
#include <system_error>

namespace talvik {

// Flushes a folder's own entries (names made, linked or removed in it) to the disk.
[[nodiscard]] std::error_code SyncFolder(const std::string& folder);

} // namespace talvik
