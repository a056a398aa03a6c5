#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvik {

// What tells two entries apart whatever path leads to them.
struct EntryIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const EntryIdentity&) const = default;
};

// True when an entry has this name; a link counts as itself, whether or not its target exists.
bool EntryExists(const std::string& path);

// The identity of the entry a path leads to, following links; empty when there is none.
std::optional<EntryIdentity> IdentityOf(const std::string& path);

// True when the path leads to a folder, following links.
bool IsFolder(const std::string& path);

} // namespace talvik
