#pragma once

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalFormat.h"
#include "platform/Result.h"

#include <string>
#include <vector>

namespace talvik {

// An apply, or an undo of one, that never came to its end: the program was killed or the machine
// went down while it renamed. Offered for undo at start.
struct InterruptedJournal {
    ShelvedJournal Journal; // the journal that was cut off
    ShelvedJournal Apply; // the apply to undo: Journal itself, or the apply an undo was taking back
    JournalKind Kind = JournalKind::Rename; // Journal's kind
    std::string Started;
    std::size_t Planned = 0; // entries, not steps
    std::size_t Done = 0; // entries with a rename recorded as done
};

// What the check at start found.
struct InterruptedScan {
    // Oldest first: at most one an apply (an undo that was cut off stands for its apply).
    std::vector<InterruptedJournal> Journals;
    // Files named like journals that are none, and were passed over: a line each, with why.
    std::vector<std::string> PassedOver;
};

// The interrupted journals of the folder, after the temporary files killed programs left there
// are removed (RemoveLeftoverTemporaries). Left out are journals still being written by a running
// program, applies undone since, and journals set aside with KeepWithoutUndo. Only the last lines
// of a journal that came to its end are read, and of one that did not only what is counted, never
// its names, so a journal of millions of renames is checked in little memory. Fails, saying which
// path and why, when the folder or a journal in it is not this user's own.
[[nodiscard]] Result<InterruptedScan> FindInterruptedJournals(const std::string& folder);

} // namespace talvik
