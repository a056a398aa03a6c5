#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace talvik {

// Reads an open file from where it stands to its end into `bytes`, going on after interruptions;
// EFBIG once more than maxBytes would be read. Files that grow while read (as under /proc) report
// a small size, so the end is where a read gives nothing, not the size the file had.
[[nodiscard]] std::error_code ReadAll(int descriptor, std::size_t maxBytes, std::string& bytes);

} // namespace talvik
