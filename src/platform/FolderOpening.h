#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <string_view>
#include <system_error>

namespace talvik {

// Whether a folder's final path component may be a link: a folder the user picked or dropped is
// entered even through a link; a folder found inside another one never is.
enum class FinalLink { Follow, Refuse };

// Opens a folder by its path for listing and for the *at calls. With FinalLink::Refuse a link as
// the last component is refused with ELOOP.
[[nodiscard]] std::error_code OpenFolder(
    const std::string& path, FinalLink finalLink, FileDescriptor& folder);

// Opens the folder `name` inside the open folder `parent`, never through a link (ELOOP); a name
// that is not a folder gives ENOTDIR.
[[nodiscard]] std::error_code OpenFolderAt(
    int parent, const std::string& name, FileDescriptor& folder);

// Opens the folder at the relative path `relative` below the open folder `top`, one component at a
// time and none of them through a link, so the folder reached is always inside `top`. An empty
// path opens `top` again. Components that are empty, "." or ".." are refused with EINVAL.
[[nodiscard]] std::error_code OpenFolderBelow(
    int top, std::string_view relative, FileDescriptor& folder);

// Opens the folder at an absolute path one component at a time from the root, none of them
// through a link (ELOOP), so the folder reached is the one the path names and no link leads
// elsewhere. A path that is not absolute, holds a NUL byte, or has empty, "." or ".." components
// (other than the root "/" itself) is refused with EINVAL.
[[nodiscard]] std::error_code OpenFolderWithoutLinks(
    const std::string& path, FileDescriptor& folder);

} // namespace talvik
