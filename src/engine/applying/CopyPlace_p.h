#pragma once

#include "engine/applying/RootCopies.h"
#include "engine/store/FileEntry.h"

#include <optional>
#include <string>

namespace talvik {

// Where a row's entry is in the copy "另存为" makes: its folder and its path, relative to the
// chosen folder.
struct PlaceInCopy {
    std::string Folder;
    std::string Entry;
};

// Where the row's entry, named `name` in its folder, is in its root's copy; nothing when its
// folder is not under the root (an edited row) or the entry would lie outside that root's copy.
std::optional<PlaceInCopy> PlaceOf(
    const FileEntry& entry, const std::string& name, const RootCopy& root);

} // namespace talvik
