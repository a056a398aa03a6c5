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
    // The folders its list came from; for a journal that names none, the folders it renamed in.
    std::vector<std::string> Folders;
    std::size_t Done = 0; // the renames its journal records as done
    bool Finished = false; // it came to its end
};

// The newest apply of the journal folder that renamed something and is not undone yet: applies
// undone already, applies that renamed nothing, and applies a running program is still writing
// are passed over, so each Ctrl+Z reaches one apply further back. Nothing when there is none.
// Fails with why when the folder or the journal found is not this user's own or cannot be read.
Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder);

// Undoes the apply FindApplyToUndo finds; fails when there is none.
Result<UndoReport> UndoLastApply(const std::string& folder, const RunProgress& progress = {});

} // namespace talvik
