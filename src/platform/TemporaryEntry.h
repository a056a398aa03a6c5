#pragma once

#include <functional>
#include <string>
#include <system_error>

namespace talvik {

// Makes an entry at the name it is given; EEXIST when the name is taken.
using EntryMaker = std::function<std::error_code(const std::string& path)>;

// Creates an entry under a fresh hidden name in the folder of `path`, for writing something that
// will later be renamed over `path`. Names already taken (EEXIST) are tried again with another
// name. On success `temporary` holds the name used.
[[nodiscard]] std::error_code CreateTemporaryBeside(
    const std::string& path, const EntryMaker& create, std::string& temporary);

} // namespace talvik
