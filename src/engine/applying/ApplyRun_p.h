#pragma once

#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/Renaming.h"
#include "engine/journal/JournalFormat.h"
#include "engine/store/FileList.h"

#include <system_error>
#include <vector>

namespace talvik {

// The second half of both apply steps. Each row's part is decided first, from the rows alone;
// then the journal records every rename the apply will do, and only then is anything renamed.

// One row's part in an apply.
struct RowAction {
    enum class Kind {
        Skip, // no new name: the row is left as it is, unmarked
        Settled, // the outcome is known without renaming (a refusal, a failed copy)
        Leave, // the entry keeps its name for a reason the row shows (Why), which is no failure
        Rename, // Rename.From becomes Rename.To in Rename.Folder
    };
    Kind Do = Kind::Skip;
    std::error_code Outcome; // for Settled
    LeftAlone Why = LeftAlone::No; // for Leave
    PlannedRename Rename; // Row always; for Rename the absolute folder and the names
    // The row's entry is a folder, whose path the rows below it go by.
    bool IsFolder = false;
};

// Orders the renames of `actions` so that every new name is free when its rename comes (swaps,
// cycles and chains, see OrderRenames, with the folders' `facts`), journals every step in a new
// journal of `kind`, naming `roots` (the folders the renamed entries came from, for the undo's
// question), then does the rows that rename nothing and then the steps through the journal's one
// runner (RunJournaledSteps), writing each row's outcome once its entry has its new name or has
// failed. A stop never falls while an entry is between its steps. When the second step of a
// rename through a temporary name fails, the entry is given back its old name at once. Nothing
// is renamed, and no row written, when the journal cannot be begun. For "重命名" (kind Rename) a
// row renamed keeps the name its entry has now, so the list shows what the disk holds.
ApplyResult RunRowActions(FileList& list, ListGeneration generation, JournalKind kind,
    const std::vector<std::string>& roots, std::vector<RowAction> actions, const FolderFacts& facts,
    const ApplyOptions& options);

// The errno the apply writes for a row whose new name the checks find a problem with, as an
// outcome; none for a row without one.
[[nodiscard]] std::error_code ProblemOutcome(const RowPreview& preview);

} // namespace talvik
