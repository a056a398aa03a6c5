#pragma once

#include "engine/applying/Renaming.h"
#include "engine/journal/JournalFormat.h"
#include "engine/store/FileList.h"

#include <functional>
#include <system_error>
#include <vector>

namespace talvik {

// The second half of both apply steps. Each row's part is decided first, from the rows alone;
// then the journal records every rename the apply will do, and only then is anything renamed.

// One row's part in an apply.
struct RowAction {
    enum class Kind {
        Skip, // no new name: the row is left as it is
        Settled, // the outcome is known without renaming (a refusal, a failed copy)
        Keep, // the new name is the old one: a success when the entry is there
        Rename, // Rename.From becomes Rename.To in Rename.Folder
    };
    Kind Do = Kind::Skip;
    std::error_code Outcome; // for Settled
    PlannedRename Rename; // Row always; for Keep and Rename the absolute folder and the names
    // Where the step works when that is not Rename.Folder itself: for a copy, the folder
    // relative to the chosen one, which the step reaches without following links.
    std::string StepFolder;
};

// Does one Keep or Rename action: the system's error, or none.
using RowStep = std::function<std::error_code(const RowAction& action)>;

// Journals the renames of `actions` (in their order) in a new journal of `kind`, naming `roots`
// (the folders the renamed entries came from, for the undo's question), then goes through the
// actions in order, writing each row's outcome as it comes. Nothing is renamed, and no row
// written, when the journal cannot be begun.
ApplyResult RunRowActions(FileList& list, ListGeneration generation, JournalKind kind,
    const std::vector<std::string>& roots, const std::vector<RowAction>& actions,
    const RowStep& step, const ApplyOptions& options);

} // namespace talvik
