/*
 * Carries out a journal's plan steps for both apply and undo. RunJournaledSteps first works out
 * where a stop may fall. It then calls the step callback for each position, or once for the two
 * positions of an exchange, and records each result before going on. StepFolders keeps one folder
 * open across consecutive steps and checks it against the identity the journal names. It drops
 * that folder when a completed rename moves the folder itself or one above it.
 */
#include "engine/journal/JournaledSteps.h"

#include "platform/EntryHandle.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace talvik {

namespace {

// Openings are counted across every StepFolders, so no two openings share a number.
std::atomic<std::uint64_t> Openings { 0 };

// Failed, WentBack and Blocked pass the error value along; NotReached is written as Skipped.
Result<void> RecordStep(RenameJournal& journal, std::size_t position, const StepResult& result)
{
    switch (result.Outcome) {
    case StepOutcome::Done:
        return journal.Done(position);
    case StepOutcome::Failed:
        return journal.Failed(position, result.Error.value());
    case StepOutcome::WentBack:
        return journal.WentBack(position, result.Error.value());
    case StepOutcome::Blocked:
        return journal.Blocked(position, result.Error.value());
    case StepOutcome::Skipped:
    case StepOutcome::NotReached:
        break;
    }
    return journal.Skipped(position);
}

// Whether `path` is the entry `name` of `folder`, or lies below it.
bool AtOrBelow(const std::string& path, const std::string& folder, const std::string& name)
{
    // The root needs no separating slash. Folder "/" with name "a" matches "/a" and "/a/b"; folder
    // "/x" with name "a" matches "/x/a" and "/x/a/b" but not "/x/ab".
    const std::size_t slash = folder == "/" ? 0 : 1;
    const std::size_t length = folder.size() + slash + name.size();
    return path.size() >= length && path.compare(0, folder.size(), folder) == 0
        && (slash == 0 || path[folder.size()] == '/')
        && path.compare(folder.size() + slash, name.size(), name) == 0
        && (path.size() == length || path[length] == '/');
}

// For each position, whether a stop may come before it: not while an entry is between its steps.
// The steps of one entry share its row; steps without a row stand each for an entry of their own.
std::vector<bool> StopPoints(const RenameJournal& journal)
{
    const std::size_t count = journal.Count();
    // rows ends one past the largest row, sizing a table indexed by row.
    std::size_t rows = 0;
    for (std::size_t position = 0; position < count; ++position)
        rows = std::max(rows, journal.Entry(position).Rename.Row + 1);
    std::vector<std::size_t> lastOfRow(rows, 0);
    // Later positions overwrite earlier ones, so each row ends up holding its last step.
    for (std::size_t position = 0; position < count; ++position)
        lastOfRow[journal.Entry(position).Rename.Row] = position;
    std::vector<bool> mayStop(count + 1, true);
    // How far the open entries reach: a stop may come only once every one of them is done.
    std::size_t reach = 0;
    for (std::size_t position = 0; position < count; ++position) {
        // For rows 3, 0, 3 at positions 0 to 2: position 0 may stop and sets reach to 3, so
        // positions 1 and 2 may not, while the end (position 3) may. A step exchanged with the one
        // before it is never a stop point.
        mayStop[position] = position >= reach && !journal.Entry(position).ExchangedWithPrevious;
        const std::size_t row = journal.Entry(position).Rename.Row;
        if (row != 0)
            reach = std::max(reach, lastOfRow[row] + 1);
    }
    return mayStop;
}

} // namespace

std::error_code CheckPlanned(const PlannedRename& rename)
{
    if (!IsEntryName(rename.From) || !IsEntryName(rename.To)
        || rename.Folder.find('\0') != std::string::npos)
        return SystemError(EINVAL);
    if (rename.Folder.empty() || rename.Folder.front() != '/')
        return SystemError(ENOENT);
    return {};
}

StepFolders::StepFolders(FolderCheck check)
    : Check(check)
{
}

std::error_code StepFolders::Open(const JournalEntry& entry, const OpenedFolder*& folder)
{
    folder = nullptr;
    // The folder is reopened only when the path changes or Renamed dropped it. A failed open is
    // remembered, so later entries of the same path get the same error without another attempt.
    if (!HaveCurrent || Current.Path != entry.Rename.Folder) {
        HaveCurrent = true;
        Current.Path = entry.Rename.Folder;
        Current.Descriptor = FileDescriptor();
        Current.Info = {};
        // Each opening gets a new number, even for a path that was opened before.
        Current.Opening = ++Openings;
        CurrentError = OpenFolderWithoutLinks(entry.Rename.Folder, Current.Descriptor);
        if (!CurrentError)
            CurrentError = QueryOpenEntry(Current.Descriptor.Get(), Current.Info);
        if (CurrentError)
            Current.Descriptor = FileDescriptor();
    }
    if (CurrentError)
        return CurrentError;
    // An entry with an identity requires a matching folder: the same identity, the same handle
    // when one was stored, and no birth after Check.Begun. A zero on either side skips the birth
    // test.
    if (entry.Identity) {
        const RenameIdentity& identity = *entry.Identity;
        std::string handle;
        // An empty stored handle skips the comparison; a handle read error counts as a mismatch.
        const bool sameHandle = identity.FolderHandle.empty()
            || (!ReadEntryHandle(Current.Descriptor.Get(), {}, handle)
                && handle == identity.FolderHandle);
        const bool madeSince
            = Current.Info.Birth != 0 && Check.Begun != 0 && Current.Info.Birth > Check.Begun;
        if (Current.Info.Identity != identity.Folder || !sameHandle || madeSince)
            return SystemError(ESTALE);
    }
    folder = &Current;
    return {};
}

const EntryInfo* StepFolders::Found() const
{
    // Null after a failed open, since the descriptor is reset then.
    return HaveCurrent && Current.Descriptor.Valid() ? &Current.Info : nullptr;
}

void StepFolders::Renamed(const PlannedRename& rename)
{
    // Closes the open folder when the renamed entry is that folder or one of its ancestors, so the
    // next Open goes by path again.
    if (HaveCurrent && AtOrBelow(Current.Path, rename.Folder, rename.From))
        HaveCurrent = false;
}

RunReport RunJournaledSteps(RenameJournal& journal, const StepCall& step, const StepRun& run)
{
    RunReport report;
    const std::size_t count = journal.Count();
    report.Steps.resize(count);
    const std::vector<bool> mayStop = StopPoints(journal);
    StepFolders folders(run.Check);
    std::size_t finished = 0;
    for (std::size_t position = 0; position < count;) {
        // The stop is honoured only where StopPoints allows, so an entry that is between its steps
        // is finished first.
        if (mayStop[position] && IsSet(run.Stop)) {
            report.Stopped = true;
            return report;
        }
        // An exchanged pair is handled in one call: the step fills both results, and both are
        // recorded before the next stop check.
        const std::size_t through
            = position + 1 < count && journal.Entry(position + 1).ExchangedWithPrevious
            ? position + 2
            : position + 1;
        step(position, folders, report.Steps);
        bool goOn = true;
        for (; position < through; ++position) {
            StepResult& result = report.Steps[position];
            // A result the step left unset is recorded as skipped.
            if (result.Outcome == StepOutcome::NotReached)
                result.Outcome = StepOutcome::Skipped;
            // Renaming on without a record is what the journal is there to prevent.
            auto recorded = RecordStep(journal, position, result);
            // An entry put back is written at once, so a kill just after cannot lose it.
            if (recorded && result.Outcome == StepOutcome::WentBack)
                recorded = journal.Flush();
            if (!recorded) {
                report.JournalError = recorded.Error();
                // Positions after this one are never recorded.
                report.UnrecordedAt = position;
                return report;
            }
            // Only a done rename can have moved the open folder.
            if (result.Outcome == StepOutcome::Done)
                folders.Renamed(journal.Entry(position).Rename);
            if (run.Progress)
                run.Progress(++finished, count);
            // A false from Recorded still lets the rest of an exchanged pair be recorded before
            // the run ends.
            if (run.Recorded && !run.Recorded(position, result))
                goOn = false;
        }
        if (!goOn) {
            report.Ended = true;
            return report;
        }
    }
    return report;
}

} // namespace talvik
