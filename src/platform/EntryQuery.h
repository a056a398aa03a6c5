#pragma once

#include "platform/FolderOpening.h"

#include <compare>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace talvik {

// What an entry is. Links are what they are: never resolved to their target.
enum class EntryKind { File, Folder, Link, Special };

// What tells two entries apart whatever path leads to them.
struct EntryIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    auto operator<=>(const EntryIdentity&) const = default;
};

struct EntryInfo {
    EntryIdentity Identity;
    EntryKind Kind = EntryKind::File;
    // When the entry was made, in nanoseconds since 1970, where the file system records it; 0
    // where it does not. A file system may give a deleted entry's inode number to one made later,
    // and the birth time tells the two apart.
    std::uint64_t Birth = 0;
    // When its contents last changed (for a folder: an entry made, removed or renamed in it), in
    // nanoseconds since 1970; 0 where not known. Such stamps never go back as changes follow
    // one another (short of the clock being set back).
    std::uint64_t Modified = 0;
    // When the entry itself last changed (for a folder: also an entry made, removed or renamed
    // in it), in nanoseconds since 1970; 0 where not known. Unlike the modification time, no
    // program can set it back.
    std::uint64_t Changed = 0;
};

// Waits until entries made or changed from now on get time stamps later than `stamp` (nanoseconds
// since 1970), at most a clock tick: the system stamps entries with a clock that moves in ticks.
void WaitUntilStampsPass(std::uint64_t stamp);

// What an open entry is.
[[nodiscard]] std::error_code QueryOpenEntry(int descriptor, EntryInfo& info);

// What `name` in the open folder `folder` is; with FinalLink::Follow what a link there leads to.
[[nodiscard]] std::error_code QueryEntryAt(
    int folder, const std::string& name, FinalLink finalLink, EntryInfo& info);

// The identities of an open folder and of every folder above it, up to the root, nearest first.
[[nodiscard]] std::error_code FolderChainIdentities(int folder, std::vector<EntryIdentity>& chain);

} // namespace talvik
