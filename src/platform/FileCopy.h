#pragma once

#include <string>

namespace talvik {

// Copies a regular file's contents, permission bits and modification time to `to`, replacing a
// file of that name. The copy is written under a temporary name beside `to` and renamed over it
// at the end, so a failed copy never leaves a half-written file under the real name. Copying a
// file onto itself succeeds without doing anything. Returns 0 or the errno value; a source that
// is not a regular file (a link, a folder, a pipe or device) is refused with EINVAL.
int CopyFileReplacing(const std::string& from, const std::string& to);

// Makes at `to` a symbolic link with the same target as the link `from`, replacing what `to`
// names (but not a folder). Returns 0 or the errno value.
int CopyLinkReplacing(const std::string& from, const std::string& to);

} // namespace talvik
