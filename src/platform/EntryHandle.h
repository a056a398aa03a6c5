#pragma once

#include <string>
#include <system_error>

namespace talvik {

// What the file system itself knows an entry by: its file handle, which holds the inode number
// and the inode's generation, so an inode number given to a new entry after the old one was
// deleted never gives the old entry's handle. ext4, XFS, Btrfs and tmpfs give handles; many
// network and FUSE file systems do not (EOPNOTSUPP).

// The handle of `name` in the open folder `folder`, never through a link at `name`; with an empty
// name, of the open entry `folder` itself. The bytes are the handle's type and its own bytes, to
// be compared whole.
[[nodiscard]] std::error_code ReadEntryHandle(
    int folder, const std::string& name, std::string& handle);

} // namespace talvik
