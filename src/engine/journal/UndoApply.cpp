#include "engine/journal/UndoApply.h"

#include "engine/journal/JournalFolder.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"
#include "platform/FolderAccess.h"
#include "platform/PathText.h"

#include <cerrno>
#include <fcntl.h>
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

std::vector<EntryPlan> PlanFromApply(const ParsedJournal& apply)
{
    std::vector<EntryPlan> plans(apply.Plan.size());
    for (std::size_t position = 0; position < plans.size(); ++position) {
        const RecordKind record = apply.Records[position].Kind;
        if (record == RecordKind::Done)
            plans[position].Action = UndoAction::RenameBack;
        else if (record == RecordKind::None && !apply.Finished)
            plans[position].Action = UndoAction::RenameBackIfApplied;
    }
    return plans;
}

// True when the disk shows an applied rename taken back: its old name is there, its new one gone.
bool LooksTakenBack(const PlannedRename& applied)
{
    return CheckPlanned(applied) == 0 && EntryExists(JoinPath(applied.Folder, applied.From))
        && !EntryExists(JoinPath(applied.Folder, applied.To));
}

// An earlier undo renamed in order and stopped somewhere, so of the renames it has no record of,
// it did those up to the last one the disk shows taken back, and none after. Judging each on its
// own would go wrong in a chain, where a name taken back can be another entry's new name.
void TakeInUnrecorded(std::vector<EntryPlan>& plans, const ParsedJournal& apply,
    const std::vector<std::size_t>& unrecorded)
{
    for (std::size_t last = unrecorded.size(); last-- > 0;) {
        if (!LooksTakenBack(apply.Plan[unrecorded[last]].Rename))
            continue;
        for (std::size_t at = 0; at <= last; ++at)
            plans[unrecorded[at]] = { UndoAction::Settled, UndoOutcome::Undone, 0 };
        return;
    }
}

// Takes in what an earlier undo of the apply, cut off before its end, did.
void TakeInEarlierUndo(std::vector<EntryPlan>& plans, const ParsedJournal& apply,
    const Positions& positions, const std::string& undoName, const ParsedJournal& undo,
    std::vector<std::string>& problems)
{
    std::vector<std::size_t> unrecorded;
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
            // Renames the apply has no record of are judged as they come, either way.
            if (plan.Action == UndoAction::RenameBack)
                unrecorded.push_back(found->second);
            break;
        }
    }
    TakeInUnrecorded(plans, apply, unrecorded);
}

StepResult UndoStep(const PlannedRename& applied, UndoAction action)
{
    const PlannedRename back = Reversed(applied);
    if (const int error = CheckPlanned(back); error != 0)
        return { StepOutcome::Failed, error };
    // A rename the apply has no record of is taken back only when the disk shows it done. Taking
    // the renames back last first keeps this right in a chain: by the time an entry's turn
    // comes, the renames done after it have been taken back.
    if (action == UndoAction::RenameBackIfApplied
        && (EntryExists(JoinPath(applied.Folder, applied.From))
            || !EntryExists(JoinPath(applied.Folder, applied.To))))
        return { StepOutcome::Skipped, 0 };
    const int error = RenamePlanned(back);
    return error == 0 ? StepResult { StepOutcome::Done, 0 }
                      : StepResult { StepOutcome::Failed, error };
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
    std::vector<std::string>& problems)
{
    Positions positions;
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        positions.emplace(apply.Plan[position].Id, position);
    for (const JournalFile& file : ListJournals(folder)) {
        if (file.Sequence <= applySequence)
            continue;
        const JournalSummary summary = ReadJournalSummary(folder, file.Name);
        if (summary.Kind != JournalKind::Undo || summary.Undoes != applyName)
            continue;
        const auto undo = ReadJournal(folder, file.Name);
        if (!undo) {
            problems.push_back(undo.Error());
            continue;
        }
        if (undo.Value().Finished)
            return Result<void>::Failure("这次重命名已经撤销过 (" + file.Name + ")");
        AddProblems(problems, file.Name, undo.Value());
        TakeInEarlierUndo(plans, apply, positions, file.Name, undo.Value(), problems);
    }
    return {};
}

} // namespace

Result<UndoReport> UndoApply(
    const std::string& folder, const std::string& applyName, const RunProgress& progress)
{
    const auto applySequence = SequenceOfName(applyName);
    if (!applySequence)
        return Result<UndoReport>::Failure("不是重命名日志的名字: " + applyName);
    const std::string path = JournalPath(folder, applyName);
    // Holding the apply journal's lock keeps a second undo of it, here or in another instance of
    // the program, from running at the same time, and refuses an apply that is still running.
    const FileDescriptor lock(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!lock.Valid())
        return Result<UndoReport>::Failure(FileErrorText("无法打开重命名日志", path, errno));
    if (const std::error_code error = TryLockExclusive(lock.Get()))
        return Result<UndoReport>::Failure(error.value() == EWOULDBLOCK
                ? "重命名日志正在使用 (重命名或撤销还在进行): " + path
                : FileErrorText("无法锁定重命名日志", path, error.value()));
    const auto read = ReadJournal(folder, applyName);
    if (!read)
        return Result<UndoReport>::Failure(read.Error());
    const ParsedJournal& apply = read.Value();
    if (apply.Kind != JournalKind::Rename && apply.Kind != JournalKind::Copy)
        return Result<UndoReport>::Failure("不是一次重命名的日志: " + path);

    UndoReport report;
    report.Apply = applyName;
    AddProblems(report.Problems, applyName, apply);
    std::vector<EntryPlan> plans = PlanFromApply(apply);
    if (auto earlier
        = TakeInEarlierUndos(folder, applyName, *applySequence, apply, plans, report.Problems);
        !earlier)
        return Result<UndoReport>::Failure(earlier.Error());

    std::vector<JournalEntry> entries;
    std::vector<std::size_t> applyPositions;
    for (std::size_t position = apply.Plan.size(); position-- > 0;) {
        if (plans[position].Action == UndoAction::Settled)
            continue;
        entries.push_back({ apply.Plan[position].Id, Reversed(apply.Plan[position].Rename) });
        applyPositions.push_back(position);
    }
    auto journal = RenameJournal::BeginUndo(folder, applyName, std::move(entries));
    if (!journal)
        return Result<UndoReport>::Failure(journal.Error());
    report.Journal = journal.Value().Name();
    const RunReport run = RunSteps(
        journal.Value(),
        [&](std::size_t at) {
            const std::size_t position = applyPositions[at];
            return UndoStep(apply.Plan[position].Rename, plans[position].Action);
        },
        progress);
    report.JournalError = run.JournalError;

    for (std::size_t at = 0; at < run.Steps.size(); ++at)
        plans[applyPositions[at]]
            = { UndoAction::Settled, OutcomeOf(run.Steps[at].Outcome), run.Steps[at].Error };
    report.Entries.reserve(apply.Plan.size());
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        report.Entries.push_back(
            { apply.Plan[position].Rename, plans[position].Outcome, plans[position].Error });
    return report;
}

std::optional<std::string> LastApplyName(const std::string& folder)
{
    const std::vector<JournalFile> journals = ListJournals(folder);
    for (auto journal = journals.rbegin(); journal != journals.rend(); ++journal)
        if (IsApplyName(journal->Name))
            return journal->Name;
    return std::nullopt;
}

Result<UndoReport> UndoLastApply(const std::string& folder, const RunProgress& progress)
{
    const auto last = LastApplyName(folder);
    if (!last)
        return Result<UndoReport>::Failure("没有可以撤销的重命名");
    return UndoApply(folder, *last, progress);
}

} // namespace talvik
