#pragma once

#include "engine/journal/UndoApply.h"
#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// The apply that an undo would take back now, for the question put before it.
struct ApplyToUndo {
    ShelvedJournal Journal;
    std::string Started; // when it started, as its journal says (UTC, 2024-05-12T06:23:01Z)
    // The folders its list came from; for a journal that names none, the folders it renamed in
    // (the first few of FolderCount).
    std::vector<std::string> Folders;
    std::size_t FolderCount = 0;
    // The entries left to take back: those it renamed, less those an undo took back already.
    std::size_t Done = 0;
    // Of those, the entries the last undo could not take back.
    std::size_t LeftLastTime = 0;
    bool Finished = false; // it came to its end
};

// The newest apply of the journal folder that renamed something and has entries left to take
// back: applies whose undo took back all it could, applies that renamed nothing, and applies a
// running program is still writing are passed over, so each Ctrl+Z reaches one apply further back.
// An apply whose last undo left entries it could not take back (its disk was not there) is
// offered again for those. Nothing when there is none. Fails with why when the folder or the
// journal found is not this user's own or cannot be read.
[[nodiscard]] Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder);

} // namespace talvik
