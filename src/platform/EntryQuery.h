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
};

// What an open entry is.
[[nodiscard]] std::error_code QueryOpenEntry(int descriptor, EntryInfo& info);

// What `name` in the open folder `folder` is; with FinalLink::Follow what a link there leads to.
[[nodiscard]] std::error_code QueryEntryAt(
    int folder, const std::string& name, FinalLink finalLink, EntryInfo& info);

// The identities of an open folder and of every folder above it, up to the root, nearest first.
[[nodiscard]] std::error_code FolderChainIdentities(int folder, std::vector<EntryIdentity>& chain);

} // namespace talvik
