#include "engine/journal/UndoApply.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTrust.h"
#include "engine/journal/UndoSteps.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unordered_map>

namespace talvik {

namespace {

// What the undo does with one of the apply's renames.
enum class UndoAction {
    Settled, // nothing: its outcome is known already
    RenameBack, // the apply recorded it as done
    RenameBackIfApplied, // the apply was cut off before recording it
};

struct EntryPlan {
    UndoAction Action = UndoAction::Settled;
    UndoOutcome Outcome = UndoOutcome::NotPartOfUndo;
    int Error = 0;
};

using Positions = std::unordered_map<std::uint64_t, std::size_t>;

void AddProblems(
    std::vector<std::string>& problems, const std::string& name, const ParsedJournal& journal)
{
    for (const JournalProblem& problem : journal.Problems)
        problems.push_back(name + " 第 " + std::to_string(problem.Line) + " 行: " + problem.Reason);
}

PlannedRename Reversed(const PlannedRename& rename)
{
    return { rename.Row, rename.Folder, rename.To, rename.From };
}

// A journal of the first version names no identities: only what it records may be acted on.
bool HasIdentities(const ParsedJournal& journal)
{
    return journal.Version >= 2;
}

std::vector<EntryPlan> PlanFromApply(const ParsedJournal& apply)
{
    std::vector<EntryPlan> plans(apply.Plan.size());
    for (std::size_t position = 0; position < plans.size(); ++position) {
        const RecordKind record = apply.Records[position].Kind;
        if (record == RecordKind::Done) {
            plans[position].Action = UndoAction::RenameBack;
        } else if (record == RecordKind::None && !apply.Finished) {
            if (apply.Plan[position].Identity)
                plans[position].Action = UndoAction::RenameBackIfApplied;
            else if (!HasIdentities(apply))
                plans[position] = { UndoAction::Settled, UndoOutcome::Failed, ESTALE };
        }
    }
    return plans;
}

// For each rename of a cut-off apply, the earlier rename that gave its entry the name it renames
// from, when there is one: the first half of a rename through a temporary name.
std::vector<std::optional<std::size_t>> EarlierSteps(const ParsedJournal& apply)
{
    std::vector<std::optional<std::size_t>> earlier(apply.Plan.size());
    std::unordered_map<std::string, std::size_t> givenNames; // folder, NUL, name → position
    for (std::size_t position = 0; position < apply.Plan.size(); ++position) {
        const JournalEntry& entry = apply.Plan[position];
        if (!entry.Identity)
            continue;
        const std::string folder = entry.Rename.Folder + '\0';
        const auto found = givenNames.find(folder + entry.Rename.From);
        if (found != givenNames.end() && apply.Plan[found->second].Identity == entry.Identity)
            earlier[position] = found->second;
        givenNames[folder + entry.Rename.To] = position;
    }
    return earlier;
}

// A step an earlier undo has no record of: it may have been taken when the undo was cut off.
// Where the entry is tells: under its old name it was, under its new name it is still to be.
void JudgeUnrecorded(EntryPlan& plan, const JournalEntry& applied, UndoSteps& steps)
{
    // A rename the apply has no record of is judged when its turn comes, either way.
    if (plan.Action != UndoAction::RenameBack)
        return;
    int error = ESTALE;
    switch (applied.Identity ? steps.Locate(applied, error) : Whereabouts::Elsewhere) {
    case Whereabouts::UnderOldName:
        plan = { UndoAction::Settled, UndoOutcome::Undone, 0 };
        break;
    case Whereabouts::UnderNewName:
        break;
    case Whereabouts::Elsewhere:
        plan = { UndoAction::Settled, UndoOutcome::Failed, error };
        break;
    }
}

// Takes in what an earlier undo of the apply, cut off before its end, did.
void TakeInEarlierUndo(std::vector<EntryPlan>& plans, const ParsedJournal& apply,
    const Positions& positions, const std::string& undoName, const ParsedJournal& undo,
    UndoSteps& steps, std::vector<std::string>& problems)
{
    for (std::size_t at = 0; at < undo.Plan.size(); ++at) {
        const JournalEntry& entry = undo.Plan[at];
        const auto found = positions.find(entry.Id);
        if (found == positions.end()
            || entry.Rename != Reversed(apply.Plan[found->second].Rename)) {
            problems.push_back(
                undoName + ": 编号 " + std::to_string(entry.Id) + " 与重命名日志不符");
            continue;
        }
        EntryPlan& plan = plans[found->second];
        const EntryRecord& record = undo.Records[at];
        switch (record.Kind) {
        case RecordKind::Done:
            plan = { UndoAction::Settled, UndoOutcome::Undone, 0 };
            break;
        case RecordKind::Failed:
            plan = { UndoAction::Settled, UndoOutcome::Failed, record.Error };
            break;
        case RecordKind::Skipped:
            plan = { UndoAction::Settled, UndoOutcome::NotPartOfUndo, 0 };
            break;
        case RecordKind::None:
            JudgeUnrecorded(plan, apply.Plan[found->second], steps);
            break;
        }
    }
}

UndoOutcome OutcomeOf(StepOutcome outcome)
{
    switch (outcome) {
    case StepOutcome::Done:
        return UndoOutcome::Undone;
    case StepOutcome::Failed:
        return UndoOutcome::Failed;
    case StepOutcome::Skipped:
        return UndoOutcome::NotPartOfUndo;
    case StepOutcome::NotReached:
        break;
    }
    return UndoOutcome::NotReached;
}

// Reads the earlier undos of the apply into its plan. Fails when one of them came to its end.
Result<void> TakeInEarlierUndos(const std::string& folder, const std::string& applyName,
    std::uint64_t applySequence, const ParsedJournal& apply, std::vector<EntryPlan>& plans,
    UndoSteps& steps, std::vector<std::string>& problems)
{
    Positions positions;
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        positions.emplace(apply.Plan[position].Id, position);
    for (const JournalFile& file : ListJournals(folder)) {
        if (file.Sequence <= applySequence)
            continue;
        const JournalSummary summary = ReadJournalSummary({ folder, file.Name });
        if (summary.Kind != JournalKind::Undo || summary.Undoes != applyName)
            continue;
        const auto undo = ReadJournal({ folder, file.Name });
        if (!undo) {
            problems.push_back(undo.Error());
            continue;
        }
        if (undo.Value().Finished)
            return Result<void>::Failure("这次重命名已经撤销过 (" + file.Name + ")");
        AddProblems(problems, file.Name, undo.Value());
        TakeInEarlierUndo(plans, apply, positions, file.Name, undo.Value(), steps, problems);
    }
    return {};
}

} // namespace

Result<UndoReport> UndoApply(
    const ShelvedJournal& journaled, const RunProgress& progress, const ManualResetEvent* stop)
{
    const std::string& folder = journaled.Folder;
    const std::string& applyName = journaled.Name;
    const auto applySequence = SequenceOfName(applyName);
    if (!applySequence)
        return Result<UndoReport>::Failure("不是重命名日志的名字: " + applyName);
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<UndoReport>::Failure(trusted.Error());
    const std::string path = journaled.Path();
    // Holding the apply journal's lock keeps a second undo of it, here or in another instance of
    // the program, from running at the same time, and refuses an apply that is still running.
    const FileDescriptor lock(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!lock.Valid())
        return Result<UndoReport>::Failure(FileErrorText("无法打开重命名日志", path, errno));
    if (const std::error_code error = TryLockExclusive(lock.Get()))
        return Result<UndoReport>::Failure(error.value() == EWOULDBLOCK
                ? "重命名日志正在使用 (重命名或撤销还在进行): " + path
                : FileErrorText("无法锁定重命名日志", path, error.value()));
    AppliedStamps stamps;
    if (EntryInfo journalFile; !QueryOpenEntry(lock.Get(), journalFile))
        stamps = { journalFile.Birth, journalFile.Modified };
    auto read = ReadJournal(journaled);
    if (!read)
        return Result<UndoReport>::Failure(read.Error());
    ParsedJournal& apply = read.Value();
    if (apply.Kind != JournalKind::Rename && apply.Kind != JournalKind::Copy)
        return Result<UndoReport>::Failure("不是一次重命名的日志: " + path);

    UndoReport report;
    report.Apply = applyName;
    AddProblems(report.Problems, applyName, apply);
    UndoSteps steps(stamps);
    std::vector<EntryPlan> plans = PlanFromApply(apply);
    if (auto earlier = TakeInEarlierUndos(
            folder, applyName, *applySequence, apply, plans, steps, report.Problems);
        !earlier)
        return Result<UndoReport>::Failure(earlier.Error());

    std::vector<JournalEntry> entries;
    std::vector<std::size_t> applyPositions;
    for (std::size_t position = apply.Plan.size(); position-- > 0;) {
        if (plans[position].Action == UndoAction::Settled)
            continue;
        const JournalEntry& applied = apply.Plan[position];
        entries.push_back({ applied.Id, Reversed(applied.Rename), applied.Identity });
        applyPositions.push_back(position);
    }
    auto journal = RenameJournal::BeginUndo(folder, applyName, std::move(entries));
    if (!journal)
        return Result<UndoReport>::Failure(journal.Error());
    report.Journal = journal.Value().Name();
    const bool mayGoByName = !HasIdentities(apply);
    const std::vector<std::optional<std::size_t>> earlier
        = apply.Finished ? std::vector<std::optional<std::size_t>>() : EarlierSteps(apply);
    // An entry renamed in two steps, neither of them recorded, that is still under the name it
    // had before the first: the apply was cut off before either, so neither is to be taken back.
    const auto neverReached = [&](std::size_t position) {
        if (earlier.empty() || !earlier[position])
            return false;
        const std::size_t first = *earlier[position];
        int error = 0;
        return plans[first].Action == UndoAction::RenameBackIfApplied
            && steps.Locate(apply.Plan[first], error) == Whereabouts::UnderOldName;
    };
    const RunReport run = RunSteps(
        journal.Value(),
        [&](std::size_t at) {
            const std::size_t position = applyPositions[at];
            const bool ifApplied = plans[position].Action == UndoAction::RenameBackIfApplied;
            const StepResult result
                = steps.RenameBack(apply.Plan[position], ifApplied, mayGoByName);
            if (result.Outcome == StepOutcome::Failed && ifApplied && neverReached(position))
                return StepResult { StepOutcome::Skipped, {} };
            return result;
        },
        progress, stop);
    report.JournalError = run.JournalError;
    report.Stopped = run.Stopped;

    for (std::size_t at = 0; at < run.Steps.size(); ++at)
        plans[applyPositions[at]] = { UndoAction::Settled, OutcomeOf(run.Steps[at].Outcome),
            run.Steps[at].Error.value() };
    report.Entries.reserve(apply.Plan.size());
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        report.Entries.push_back({ std::move(apply.Plan[position].Rename), plans[position].Outcome,
            plans[position].Error });
    return report;
}

} // namespace talvik
