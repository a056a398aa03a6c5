#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace talvik {

// The apply that an undo would take back now, for the question put before it.
struct ApplyToUndo {
    std::string Journal; // its journal's file name
    std::size_t Done = 0; // the renames its journal records as done
    bool Finished = false; // it came to its end
};

// The newest apply of the journal folder, as UndoLastApply finds it. Nothing when there is no
// apply, when an undo of it came to its end, or when it ended without renaming anything. Fails
// with why when its journal cannot be read.
Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder);

} // namespace talvik
