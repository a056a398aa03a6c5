/*
 * Drives a journaled run. RunSteps calls the given step for each position in plan order and
 * records its outcome in the journal before moving to the next position. RunPlan supplies a step
 * that renames each position's planned entry. CheckPlanned validates a planned rename's names and
 * folder, and RenamePlanned carries it out by path without replacing an existing entry.
 */
#include "engine/journal/JournaledRun.h"

#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <cerrno>

namespace talvik {

namespace {

// A name that stands for one entry of a folder and nothing else, so a rename read back from a
// journal can never reach outside its folder.
Result<void> RecordStep(RenameJournal& journal, std::size_t position, const StepResult& result)
{
    // Not reached is written the same way as skipped.
    switch (result.Outcome) {
    case StepOutcome::Done:
        return journal.Done(position);
    case StepOutcome::Failed:
        return journal.Failed(position, result.Error.value());
    case StepOutcome::Skipped:
    case StepOutcome::NotReached:
        break;
    }
    return journal.Skipped(position);
}

} // namespace

RunReport RunSteps(RenameJournal& journal, const PlanStep& step, const RunProgress& progress,
    const ManualResetEvent* stop)
{
    RunReport report;
    report.Steps.resize(journal.Count());
    // The stop is checked only before a step, so a step that has begun always reaches its record.
    // Progress is reported only after the record succeeds.
    for (std::size_t position = 0; position < journal.Count(); ++position) {
        if (IsSet(stop)) {
            report.Stopped = true;
            return report;
        }
        StepResult result = step(position);
        if (result.Outcome == StepOutcome::NotReached)
            result.Outcome = StepOutcome::Skipped;
        report.Steps[position] = result;
        // Renaming on without a record is what the journal is there to prevent.
        if (auto recorded = RecordStep(journal, position, result); !recorded) {
            report.JournalError = recorded.Error();
            return report;
        }
        if (progress)
            progress(position + 1, journal.Count());
    }
    // The journal gets its end only after every position was recorded; a failure to write the end
    // leaves all results in Steps.
    if (auto finished = journal.Finish(); !finished)
        report.JournalError = finished.Error();
    return report;
}

RunReport RunPlan(RenameJournal& journal, const RenameCall& rename, const RunProgress& progress)
{
    return RunSteps(
        journal,
        [&](std::size_t position) {
            const std::error_code error = rename(journal.Entry(position).Rename);
            return StepResult { error ? StepOutcome::Failed : StepOutcome::Done, error };
        },
        progress);
}

std::error_code CheckPlanned(const PlannedRename& rename)
{
    // A folder "docs" with valid names gives ENOENT, while a From of "a/b" gives EINVAL whatever
    // the folder.
    if (!IsEntryName(rename.From) || !IsEntryName(rename.To)
        || rename.Folder.find('\0') != std::string::npos)
        return SystemError(EINVAL);
    if (rename.Folder.empty() || rename.Folder.front() != '/')
        return SystemError(ENOENT);
    return {};
}

std::error_code RenamePlanned(const PlannedRename& rename)
{
    if (const std::error_code error = CheckPlanned(rename))
        return error;
    // Reached only after CheckPlanned passed, so both joined paths name a single entry directly
    // under the absolute folder.
    return RenameNoReplace(
        JoinPath(rename.Folder, rename.From), JoinPath(rename.Folder, rename.To));
}

} // namespace talvik
