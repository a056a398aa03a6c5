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
};

// True when `found` is the entry known by `identity` and `birth`: the same device and inode, and
// the same birth time unless either is not known.
bool IsSameEntry(const EntryInfo& found, const EntryIdentity& identity, std::uint64_t birth);

// What an open entry is.
[[nodiscard]] std::error_code QueryOpenEntry(int descriptor, EntryInfo& info);

// What `name` in the open folder `folder` is; with FinalLink::Follow what a link there leads to.
[[nodiscard]] std::error_code QueryEntryAt(
    int folder, const std::string& name, FinalLink finalLink, EntryInfo& info);

// The identities of an open folder and of every folder above it, up to the root, nearest first.
[[nodiscard]] std::error_code FolderChainIdentities(int folder, std::vector<EntryIdentity>& chain);

} // namespace talvik
