#pragma once

#include "platform/NameIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talvik {

// The inode numbers of an open folder's entries by name, read in one pass over its listing: tens
// of thousands of names cost less than a look-up of each would. Renames the caller makes (or
// plans) are played into it, so it stays what the folder holds.
class FolderInodes {
public:
    // Reads the entries of the open folder `folder`, which stays open and usable.
    [[nodiscard]] std::error_code Read(int folder);

    // The inode the listing gave for the folder itself ("."): on a file system whose listing
    // numbers differ from its entries' own (some overlays), it is not the folder's.
    std::uint64_t Self() const { return SelfInode; }

    // The inode under `name`; nothing when no entry has that name.
    std::optional<std::uint64_t> Find(std::string_view name) const;

    // Whether `name` was read, learnt or renamed to or from: a name not known is not in a folder
    // that was read whole.
    bool Knows(std::string_view name) const;

    // What a look-up of one entry found: the inode under `name`, 0 for none.
    void Learn(std::string_view name, std::uint64_t inode);

    // The entry `from` now has the name `to` (`to` was free); `from` is free.
    void Rename(std::string_view from, std::string_view to);

    // The entries `first` and `second` have each other's names now.
    void Exchange(std::string_view first, std::string_view second);

private:
    std::uint32_t Number(std::string_view name) const;
    std::string_view NameOf(std::uint32_t number) const;

    struct Entry {
        std::size_t At = 0;
        std::size_t Length = 0;
        std::uint64_t Inode = 0; // 0: the name is free now
    };
    std::uint64_t SelfInode = 0;
    std::string Names;
    std::vector<Entry> Entries;
    NameIndex Index;
};

} // namespace talvik
