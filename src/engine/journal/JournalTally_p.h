#pragma once

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalFormat.h"
#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// What the check at start and the undo's question need of a journal, read as a stream: a few
// bytes a planned step are kept, never the names, so a journal of a million renames costs a few
// megabytes to look at. Counts are of entries, not of steps: a rename through a temporary name or
// an exchange is one entry's, told by its row.
struct JournalTally {
    int Version = 0;
    std::optional<JournalKind> Kind;
    std::string Started;
    std::string Undoes;
    std::vector<std::string> Roots;
    // The folders it renames in, for a journal that names no roots: the first few, and how many.
    std::vector<std::string> Folders;
    std::size_t FolderCount = 0;
    std::size_t Entries = 0;
    // Entries with a step recorded as done.
    std::size_t DoneEntries = 0;
    bool Finished = false;
    // An undo's count of entries it could not take back for now.
    std::optional<std::size_t> Left;
};

// How many folders a tally keeps by name.
inline constexpr std::size_t TalliedFolders = 8;

// Reads the journal's tally. Fails, saying which path and why, when the journal is not this user's
// own, cannot be read, or is no journal (its first line is not a journal's, it is larger than any
// journal, or it has holes no journal has); such a file is read no further than its first bytes.
[[nodiscard]] Result<JournalTally> ReadJournalTally(const ShelvedJournal& journal);

} // namespace talvik
