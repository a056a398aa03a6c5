#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <system_error>

namespace talvik {

// Makes one folder with mode 0777 (less the umask). A folder that exists already is success;
// anything else under the name, a link to a folder too, is not a folder: EEXIST.
[[nodiscard]] std::error_code CreateFolder(const std::string& path);

// Makes a folder and any missing folders above it. An empty path fails with ENOENT.
[[nodiscard]] std::error_code CreateFolderPath(const std::string& path);

// Makes the folder `name` inside the open folder `parent`, or takes the folder found there, and
// opens it. What is found there is never followed: a link gives ELOOP, anything else that is not
// a folder EEXIST.
[[nodiscard]] std::error_code OpenOrCreateFolderAt(
    int parent, const std::string& name, FileDescriptor& folder);

} // namespace talvik
