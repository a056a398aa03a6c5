#pragma once

#include <string>

namespace talvik {

// Makes one folder with mode 0777 (less the umask). A folder that exists already is success.
// Returns 0 or the errno value (EEXIST when something other than a folder has the name).
int CreateFolder(const std::string& path);

} // namespace talvik
