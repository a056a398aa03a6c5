#pragma once

#include "engine/journal/JournaledRun.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace talvik {

// Takes an apply back from its journal alone: the renames it did are undone in the reverse order,
// never replacing anything. An entry changed since fails alone with its errno; the others go on.
// The undo writes a journal of its own, so an apply is undone once, and an undo that was cut off
// is finished by the next one.
//
// Renames the apply's journal has no record of (it was cut off) are judged from the disk when
// their turn comes: one is taken back only when its old name is free and its new name is there.
// Of the renames an undo that was cut off has no record of, those up to the last one the disk
// shows taken back (old name there, new name gone) count as done, and the rest are taken back.

enum class UndoOutcome {
    Undone, // "已撤销"
    Failed, // "撤销失败:" and Error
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
};

// Undoes the apply journaled in `applyName` (a file name in `folder`). Fails with a text, renaming
// nothing, when the journal cannot be read, is no apply's, is in use, was undone already, or the
// undo's own journal cannot be written.
Result<UndoReport> UndoApply(
    const std::string& folder, const std::string& applyName, const RunProgress& progress = {});

// The newest apply journal in the folder, by its file name: a journal that cannot be read is
// still the last apply, so its undo fails and says why instead of reaching back to an older one.
std::optional<std::string> LastApplyName(const std::string& folder);

// Undoes the newest apply; fails when there is none or it was undone already.
Result<UndoReport> UndoLastApply(const std::string& folder, const RunProgress& progress = {});

} // namespace talvik
