#pragma once

#include "platform/FolderListing.h"

#include <cstddef>
#include <system_error>
#include <vector>

namespace talvik {

// How a folder's file system compares names: byte for byte, or with letters of either case taken
// for the same (FAT, exFAT, SMB shares, an ext4 folder with casefolding).
enum class NameCase { Exact, Folded };

// What a folder's file system allows for the names of its entries.
struct FolderNaming {
    NameCase Case = NameCase::Exact;
    std::size_t NameMax = 255; // bytes
    // Two entries can swap names in one step (ExchangeNamesAt), so a swap of names never leaves
    // one of them free for a moment.
    bool ExchangesNames = false;
};

// Asks how the open folder `folder` names its entries, writing nothing. Whether names can be
// exchanged comes from the file system's type. The case rule comes from
// the file system's type, else the folder's casefold flag, else a look-up of one of `listed` (the
// folder's entries) with its ASCII letters in the other case: a file system that finds a name
// its listing lacks folds case. A folder without a name that has letters is taken as exact.
[[nodiscard]] std::error_code QueryFolderNaming(
    int folder, const std::vector<FolderEntry>& listed, FolderNaming& naming);

} // namespace talvik
