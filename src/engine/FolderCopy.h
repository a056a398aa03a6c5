#pragma once

#include <string>

namespace talvik {

// Makes a folder and any missing folders above it. An empty path fails; a folder that exists
// already is success. Returns 0 or the errno value of the failure.
int CreateFolderPath(const std::string& path);

// Copies the entries of `source` into the existing folder `destination`, files replacing files
// of the same name, hidden entries too, and with includeSubfolders every subfolder below. Links
// are copied as links and never followed; pipes, sockets and devices are not copied (and make
// the result false). The destination's own folder is never copied into itself, so a destination
// inside the source is safe. Copying goes on after a failure; the result is false when anything
// could not be copied, or when either folder does not exist.
bool CopyFolderTree(
    const std::string& source, const std::string& destination, bool includeSubfolders);

} // namespace talvik
