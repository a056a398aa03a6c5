#pragma once

#include "engine/journal/RenameJournal.h"
#include "platform/ManualResetEvent.h"

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace talvik {

// Runs the renames of a journal's plan in order, recording each outcome in the journal before the
// next one starts. The apply steps pass a rename of their own (relative to the folder they
// opened); the undo passes steps that first look at the disk.

enum class StepOutcome { NotReached, Done, Failed, Skipped };

struct StepResult {
    StepOutcome Outcome = StepOutcome::NotReached;
    std::error_code Error; // for Failed
};

struct RunReport {
    // One result a planned rename, in plan order.
    std::vector<StepResult> Steps;
    // Why the journal could not record a step or its end; the run stopped at that step.
    std::string JournalError;
    // A stop came before every step was done: the journal was left without its end.
    bool Stopped = false;
};

// Renames one planned entry: no error, or why it failed.
using RenameCall = std::function<std::error_code(const PlannedRename&)>;
// Does the step at a position of the plan and says what came of it.
using PlanStep = std::function<StepResult(std::size_t position)>;
// Told after each recorded step: how many are finished, of how many.
using RunProgress = std::function<void(std::size_t finished, std::size_t total)>;

// Runs every planned rename through `rename` and finishes the journal.
RunReport RunPlan(
    RenameJournal& journal, const RenameCall& rename, const RunProgress& progress = {});

// The same for steps that may also be skipped. Once `stop` is set the run ends before its next
// step and leaves the journal without its end, so it stays an interrupted one that can be
// finished later.
RunReport RunSteps(RenameJournal& journal, const PlanStep& step, const RunProgress& progress = {},
    const ManualResetEvent* stop = nullptr);

// No error when a planned rename names one entry of an absolute folder; else EINVAL for a name that
// is not one entry's (empty, ".", "..", with "/" or NUL) or a folder that holds a NUL byte, ENOENT
// for a folder that is not absolute.
std::error_code CheckPlanned(const PlannedRename& rename);

// Renames Folder/From to Folder/To by their paths, never replacing an entry, after CheckPlanned.
std::error_code RenamePlanned(const PlannedRename& rename);

} // namespace talvik
