#pragma once

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournaledSteps.h"
#include "platform/ManualResetEvent.h"
#include "platform/Result.h"

#include <string>
#include <vector>

namespace talvik {

// Takes an apply back from its journal alone: the renames it did are undone in the reverse order,
// never replacing anything, through the journal's one runner (RunJournaledSteps). An entry is
// renamed back only when it is the one the apply renamed, in the folder the apply worked in, known
// by the identities its journal took before the first rename; folders are reached without
// following a link. An entry changed since fails alone with its errno (ESTALE when something else
// now stands in its place); the others go on. The undo writes a journal of its own.
//
// An undo uses up only what it took back: an entry it could not take back for a reason that may
// pass (its disk is not there, its old name is taken) stays to be taken back by a later undo, and
// an entry already taken back is never renamed twice. Each step is judged when its turn comes,
// after the steps before it have run. Renames a cut-off apply has no record of are judged by where
// their entry is then: under its new name it is taken back, under its old name it was never
// renamed (nor was it when a rename in two steps, through a temporary name, finds its entry under
// the name it had before the first step, neither step recorded). Renames a cut-off undo has no
// record of are judged the same way: under its old name the entry was taken back, under its new
// name it still is to be, anywhere else it failed. Journals of the first version hold no
// identities: their renames recorded as done are taken back by name, and nothing is guessed for
// the others (ESTALE).

enum class UndoOutcome {
    Undone, // "已撤销"
    Failed, // "撤销失败:" and Error
    Blocked, // "撤销失败:" and Error, and left for a later undo to take back
    NotPartOfUndo, // the apply did not rename it
    NotReached, // the undo stopped before it (see JournalError)
};

struct EntryUndo {
    // The apply's rename: Row, Folder, From (the old name) and To (the new name).
    PlannedRename Rename;
    UndoOutcome Outcome = UndoOutcome::NotPartOfUndo;
    int Error = 0;
};

struct UndoReport {
    std::string Apply; // the apply's journal
    std::string Journal; // the undo's own journal
    std::vector<EntryUndo> Entries; // in the apply's order, earlier undos' outcomes included
    std::vector<std::string> Problems; // journal lines that could not be used, and why
    std::string JournalError; // why the undo stopped before its end, when it did
    // A stop came first: the undo's journal stays without its end, to be finished later.
    bool Stopped = false;
    // Entries left for a later undo (Blocked), counted as entries, not steps.
    std::size_t Left = 0;
};

// Undoes the apply journaled in `apply`. Fails with a text, renaming nothing, when the journal
// folder or the journal is not this user's own, the journal cannot be read, is no apply's, is in
// use, has nothing left to take back after earlier undos, or the undo's own journal cannot be
// written. Once `stop` is set the undo ends after the entry it is renaming, or once an entry
// between its steps has its name back. `progress` is called after every step with the count of
// entries done, not steps: an entry taken back through a temporary name counts once, when it has
// its name back.
[[nodiscard]] Result<UndoReport> UndoApply(const ShelvedJournal& apply,
    const RunProgress& progress = {}, const ManualResetEvent* stop = nullptr);

} // namespace talvik
