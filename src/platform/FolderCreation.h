#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <sys/types.h>
#include <system_error>

namespace talvik {

// Makes one folder with the given mode (less the umask). A folder that exists already is success;
// anything else under the name, a link to a folder too, is not a folder: EEXIST.
[[nodiscard]] std::error_code CreateFolder(const std::string& path, mode_t mode = 0777);

// Makes a folder and any missing folders above it, each with the given mode (less the umask).
// Folders that exist already are left as they are. An empty path fails with ENOENT.
[[nodiscard]] std::error_code CreateFolderPath(const std::string& path, mode_t mode = 0777);

// Makes the folder `name` inside the open folder `parent`, or takes the folder found there, and
// opens it. What is found there is never followed: a link gives ELOOP, anything else that is not
// a folder EEXIST.
[[nodiscard]] std::error_code OpenOrCreateFolderAt(
    int parent, const std::string& name, FileDescriptor& folder);

} // namespace talvik
