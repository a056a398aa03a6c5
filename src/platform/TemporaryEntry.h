#pragma once

#include <functional>
#include <string>

namespace talvik {

// Creates an entry under a fresh hidden name in the folder of `path`, for writing something that
// will later be renamed over `path`. `create` makes the entry at the name it is given and returns
// 0 or an errno value; names already taken (EEXIST) are tried again with another name. On success
// `temporary` holds the name used.
int CreateTemporaryBeside(const std::string& path,
    const std::function<int(const std::string&)>& create, std::string& temporary);

} // namespace talvik
