#pragma once

#include "platform/Result.h"

#include <string>
#include <sys/types.h>

namespace talvik {

// Where the translation memory's database lives and what is done to its files before SQLite opens
// them: the folder and the file made private, links refused, a damaged file moved aside.

// $XDG_DATA_HOME/talvik/memory.sqlite, else ~/.local/share/talvik/memory.sqlite. Empty when no
// home folder is known.
std::string DefaultMemoryPath();

// Makes the database's folder when missing (mode 0700, its missing parents too) and the empty
// database file (mode 0600). A symbolic link at the folder's name, at the database's name or at
// its "-wal" or "-shm" name is refused, never followed, as is anything there that is not a folder
// or a plain file, and a folder or file another user owns. A folder or file of ours that others
// may enter or read is closed to them.
[[nodiscard]] Result<void> PrepareMemoryFile(const std::string& path);

// Which file is at a path, to tell it from one put in its place later; zero when there is none.
struct MemoryFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;

    bool operator==(const MemoryFileIdentity&) const = default;
};
MemoryFileIdentity IdentityOf(const std::string& path);

// Moves a database that cannot be used, with its "-wal" and "-shm" files, to
// "<path>.damaged-<time>" (a number added when that name is taken) so that a new one can be made
// at `path`; its bytes are kept as they were. `damaged` is the file found damaged: when another
// file is at `path` by now, or none, another program has moved it already, and nothing is done.
// Gives the new name, or an empty one when nothing was moved.
[[nodiscard]] Result<std::string> SetAsideDamaged(
    const std::string& path, MemoryFileIdentity damaged);

} // namespace talvik
