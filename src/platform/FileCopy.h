#pragma once

#include "platform/ManualResetEvent.h"

#include <string>
#include <system_error>

namespace talvik {

// Copies, inside open folders, never replacing anything: the target name must be free, and a link
// found under it is never followed (EEXIST). A copy that fails part-way removes what it wrote, so
// no half file is left under the target name. A file's contents go over in pieces; once `stop` is
// set, the copy ends before its next piece with ECANCELED, so a large file never holds up a stop.

// Copies the regular file `sourceName` of the folder `sourceFolder` (its contents, permission bits
// and modification time) to `targetName` in `targetFolder`. A source that is not a regular file
// (a link, a folder, a pipe or device) is refused with EINVAL.
[[nodiscard]] std::error_code CopyFileAt(int sourceFolder, const std::string& sourceName,
    int targetFolder, const std::string& targetName, const ManualResetEvent* stop = nullptr);

// The same for a regular file that is open already.
[[nodiscard]] std::error_code CopyOpenFileAt(int source, int targetFolder,
    const std::string& targetName, const ManualResetEvent* stop = nullptr);

// Makes at `targetName` a symbolic link with the same target as the link `sourceName`.
[[nodiscard]] std::error_code CopyLinkAt(int sourceFolder, const std::string& sourceName,
    int targetFolder, const std::string& targetName);

} // namespace talvik
