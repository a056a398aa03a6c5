#include "engine/journal/UndoApply.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTrust_p.h"
#include "engine/journal/UndoSteps_p.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace talvik {

namespace {

// What the undo does with one of the apply's steps.
struct EntryPlan {
    bool Acts = false; // the undo takes it back, or judges whether it is to be
    UndoOutcome Outcome = UndoOutcome::NotPartOfUndo; // for one that does not act
    int Error = 0;
    // The apply was cut off before recording it: it may never have been done.
    bool IfApplied = false;
    // An earlier undo was cut off before recording it: it may have been taken back already.
    bool AfterCutOffUndo = false;
    // An earlier undo could not take it back and left it for this one.
    bool Retried = false;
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

EntryPlan Settled(UndoOutcome outcome, int error = 0)
{
    return { false, outcome, error, false, false, false };
}

// For each rename, the earlier rename of the same journal that gave its entry the name it renames
// from, when there is one: the first half of a rename through a temporary name, or an earlier
// exchange of the same entry.
std::vector<std::optional<std::size_t>> EarlierSteps(const std::vector<JournalEntry>& plan)
{
    // A folder and a name, as views into the plan's own texts.
    using Place = std::pair<std::string_view, std::string_view>;
    struct PlaceHash {
        std::size_t operator()(const Place& place) const
        {
            const std::hash<std::string_view> hash;
            return hash(place.first) * 31 + hash(place.second);
        }
    };
    std::vector<std::optional<std::size_t>> earlier(plan.size());
    std::unordered_map<Place, std::size_t, PlaceHash> givenNames;
    givenNames.reserve(plan.size());
    for (std::size_t position = 0; position < plan.size(); ++position) {
        const PlannedRename& rename = plan[position].Rename;
        const auto found = givenNames.find(Place(rename.Folder, rename.From));
        if (found != givenNames.end() && plan[found->second].Identity == plan[position].Identity)
            earlier[position] = found->second;
        givenNames[Place(rename.Folder, rename.To)] = position;
    }
    return earlier;
}

std::vector<EntryPlan> PlanFromApply(
    const ParsedJournal& apply, const std::vector<std::optional<std::size_t>>& earlier)
{
    std::vector<EntryPlan> plans(apply.Plan.size());
    for (std::size_t position = 0; position < plans.size(); ++position) {
        const RecordKind record = apply.Records[position].Kind;
        if (record == RecordKind::Done) {
            plans[position].Acts = true;
        } else if (record == RecordKind::None && !apply.Finished) {
            if (apply.Plan[position].Identity)
                plans[position] = { true, UndoOutcome::NotPartOfUndo, 0, true, false, false };
            else if (apply.Version < 2)
                plans[position] = Settled(UndoOutcome::Failed, ESTALE);
        }
    }
    // An entry whose second step failed and that went back to its old name: its first step is
    // taken back already.
    for (std::size_t position = 0; position < plans.size(); ++position) {
        if (apply.Records[position].Kind == RecordKind::WentBack && earlier[position])
            plans[*earlier[position]] = Settled(UndoOutcome::NotPartOfUndo);
    }
    return plans;
}

// Takes in what an earlier undo of the apply did. Its records stand; a step it could not take
// back for now is to be tried again; one it has no record of (it was cut off) is judged when its
// turn comes.
void TakeInEarlierUndo(std::vector<EntryPlan>& plans, const ParsedJournal& apply,
    const Positions& positions, const std::string& undoName, const ParsedJournal& undo,
    std::vector<std::string>& problems)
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
            plan = Settled(UndoOutcome::Undone);
            break;
        case RecordKind::Failed:
            plan = Settled(UndoOutcome::Failed, record.Error);
            break;
        case RecordKind::Skipped:
            plan = Settled(UndoOutcome::NotPartOfUndo);
            break;
        case RecordKind::Blocked:
        case RecordKind::WentBack:
            if (plan.Acts) {
                plan.Retried = true;
                plan.AfterCutOffUndo = false;
            }
            break;
        case RecordKind::None:
            if (plan.Acts)
                plan.AfterCutOffUndo = true;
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
    case StepOutcome::Blocked:
    case StepOutcome::WentBack:
        return UndoOutcome::Blocked;
    case StepOutcome::Skipped:
        return UndoOutcome::NotPartOfUndo;
    case StepOutcome::NotReached:
        break;
    }
    return UndoOutcome::NotReached;
}

// The undo journals of the apply, oldest first, read whole.
struct EarlierUndo {
    std::string Name;
    ParsedJournal Journal;
};

Result<std::vector<EarlierUndo>> ReadEarlierUndos(const std::string& folder,
    const std::string& applyName, std::uint64_t applySequence, std::vector<std::string>& problems)
{
    std::vector<EarlierUndo> undos;
    for (const JournalFile& file : ListJournals(folder)) {
        if (file.Sequence <= applySequence || KindOfName(file.Name) != JournalKind::Undo)
            continue;
        const JournalSummary summary = ReadJournalSummary({ folder, file.Name });
        if (summary.Kind != JournalKind::Undo || summary.Undoes != applyName)
            continue;
        auto undo = ReadJournal({ folder, file.Name });
        if (!undo) {
            problems.push_back(undo.Error());
            continue;
        }
        AddProblems(problems, file.Name, undo.Value());
        undos.push_back({ file.Name, std::move(undo.Value()) });
    }
    return undos;
}

// The time stamps the undo judges entries and folders by: when the apply's journal was made, and
// when it or an undo of it was last written.
AppliedStamps StampsOf(
    int applyJournal, const std::string& folder, const std::vector<EarlierUndo>& undos)
{
    AppliedStamps stamps;
    if (EntryInfo journalFile; !QueryOpenEntry(applyJournal, journalFile))
        stamps = { journalFile.Birth, journalFile.Modified };
    for (const EarlierUndo& undo : undos) {
        const FileDescriptor file(open(ShelvedJournal { folder, undo.Name }.Path().c_str(),
            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (EntryInfo undoFile; file.Valid() && !QueryOpenEntry(file.Get(), undoFile))
            stamps.Written = std::max(stamps.Written, undoFile.Modified);
    }
    return stamps;
}

// The undo's steps, in the apply's reverse order: each judged when its turn comes.
class UndoRun {
public:
    UndoRun(const ParsedJournal& apply, std::vector<EntryPlan>& plans,
        const std::vector<std::optional<std::size_t>>& earlier, UndoSteps& steps,
        const std::vector<std::size_t>& applyPositions)
        : Apply(apply)
        , Plans(plans)
        , Earlier(earlier)
        , Steps(steps)
        , ApplyPositions(applyPositions)
        , MayGoByName(apply.Version < 2)
    {
    }

    void Do(std::size_t at, StepFolders& folders, std::vector<StepResult>& results,
        bool exchangedWithNext)
    {
        if (exchangedWithNext) {
            const StepResult result = Exchange(ApplyPositions[at], ApplyPositions[at + 1], folders);
            results[at] = result;
            results[at + 1] = result;
            return;
        }
        results[at] = Single(ApplyPositions[at], folders);
    }

private:
    StepResult Single(std::size_t position, StepFolders& folders)
    {
        const JournalEntry& applied = Apply.Plan[position];
        const EntryPlan& plan = Plans[position];
        if (!applied.Identity || (!plan.IfApplied && !plan.AfterCutOffUndo))
            return Steps.RenameBack(applied, folders, MayGoByName);
        if (NotDone(position, folders))
            return { plan.AfterCutOffUndo ? StepOutcome::Done : StepOutcome::Skipped, {} };
        return Steps.RenameBack(applied, folders, MayGoByName);
    }

    // Two entries the apply exchanged: `second` is the step that was exchanged with `first`.
    StepResult Exchange(std::size_t second, std::size_t first, StepFolders& folders)
    {
        const bool afterCutOffUndo = Plans[first].AfterCutOffUndo || Plans[second].AfterCutOffUndo;
        const bool judged = afterCutOffUndo || Plans[first].IfApplied || Plans[second].IfApplied;
        if (judged && NotDone(first, folders) && NotDone(second, folders))
            return { afterCutOffUndo ? StepOutcome::Done : StepOutcome::Skipped, {} };
        return Steps.ExchangeBack(Apply.Plan[first], Apply.Plan[second], folders);
    }

    // Whether the step's rename does not stand now: its entry is under the step's old name, or,
    // for an entry the step found under a name an earlier step gave it (the second step through a
    // temporary name, the second exchange of an entry in a cycle), under the name it had before
    // that earlier step. Either the apply never got so far, or the undo cut off took it back.
    bool NotDone(std::size_t position, StepFolders& folders)
    {
        int error = 0;
        switch (Steps.Locate(Apply.Plan[position], folders, error)) {
        case Whereabouts::UnderOldName:
            return true;
        case Whereabouts::UnderNewName:
            return false;
        case Whereabouts::Elsewhere:
            break;
        }
        const std::optional<std::size_t> first = Earlier[position];
        return first
            && Steps.Locate(Apply.Plan[*first], folders, error) == Whereabouts::UnderOldName;
    }

    const ParsedJournal& Apply;
    std::vector<EntryPlan>& Plans;
    const std::vector<std::optional<std::size_t>>& Earlier;
    UndoSteps& Steps;
    const std::vector<std::size_t>& ApplyPositions;
    const bool MayGoByName;
};

std::size_t CountEntries(const std::vector<EntryUndo>& entries, UndoOutcome outcome)
{
    std::unordered_set<std::size_t> rows;
    std::size_t withoutRow = 0;
    for (const EntryUndo& entry : entries) {
        if (entry.Outcome != outcome)
            continue;
        if (entry.Rename.Row == 0)
            ++withoutRow;
        else
            rows.insert(entry.Rename.Row);
    }
    return rows.size() + withoutRow;
}

// For each step of the undo, whether it is the last one of its entry: an entry taken back through
// a temporary name has two steps, and the count of entries done grows by one at its last.
std::vector<bool> EntryEnds(const std::vector<std::size_t>& applyPositions,
    const std::vector<std::optional<std::size_t>>& earlier)
{
    std::vector<bool> ends(applyPositions.size(), false);
    std::unordered_set<std::size_t> seen;
    for (std::size_t at = applyPositions.size(); at-- > 0;) {
        const std::size_t position = applyPositions[at];
        ends[at] = seen.insert(earlier[position].value_or(position)).second;
    }
    return ends;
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
    auto read = ReadJournal(journaled);
    if (!read)
        return Result<UndoReport>::Failure(read.Error());
    ParsedJournal& apply = read.Value();
    if (apply.Kind != JournalKind::Rename && apply.Kind != JournalKind::Copy)
        return Result<UndoReport>::Failure("不是一次重命名的日志: " + path);

    UndoReport report;
    report.Apply = applyName;
    AddProblems(report.Problems, applyName, apply);
    auto undos = ReadEarlierUndos(folder, applyName, *applySequence, report.Problems);
    if (!undos)
        return Result<UndoReport>::Failure(undos.Error());
    const std::vector<std::optional<std::size_t>> earlier = EarlierSteps(apply.Plan);
    std::vector<EntryPlan> plans = PlanFromApply(apply, earlier);
    Positions positions;
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        positions.emplace(apply.Plan[position].Id, position);
    for (const EarlierUndo& undo : undos.Value())
        TakeInEarlierUndo(plans, apply, positions, undo.Name, undo.Journal, report.Problems);
    const bool anyLeft
        = std::any_of(plans.begin(), plans.end(), [](const EntryPlan& plan) { return plan.Acts; });
    if (!anyLeft && !undos.Value().empty()) {
        // An undo killed after its last step but before its end took everything back: finishing
        // it has nothing left to do, and it is no longer offered.
        const EarlierUndo& newest = undos.Value().back();
        if (newest.Journal.Finished || IsKeptWithoutUndo({ folder, newest.Name }))
            return Result<UndoReport>::Failure("这次重命名已经撤销过 (" + newest.Name + ")");
        if (const Result<void> kept = KeepWithoutUndo({ folder, newest.Name }); !kept)
            return Result<UndoReport>::Failure(kept.Error());
        return report;
    }

    // The steps in the apply's reverse order; the two of an exchange stay together.
    std::vector<JournalEntry> entries;
    std::vector<std::size_t> applyPositions;
    for (std::size_t position = apply.Plan.size(); position-- > 0;) {
        if (!plans[position].Acts)
            continue;
        const JournalEntry& applied = apply.Plan[position];
        const bool joinsPrevious = !entries.empty() && applied.ExchangedWithPrevious == false
            && position + 1 < apply.Plan.size() && apply.Plan[position + 1].ExchangedWithPrevious
            && applyPositions.back() == position + 1;
        entries.push_back(
            { applied.Id, Reversed(applied.Rename), applied.Identity, joinsPrevious });
        applyPositions.push_back(position);
    }
    auto journal = RenameJournal::BeginUndo(folder, applyName, std::move(entries));
    if (!journal)
        return Result<UndoReport>::Failure(journal.Error());
    report.Journal = journal.Value().Name();

    const AppliedStamps stamps = StampsOf(lock.Get(), folder, undos.Value());
    UndoSteps steps(stamps);
    UndoRun undo(apply, plans, earlier, steps, applyPositions);
    StepRun run;
    // Counted as entries, as the question before the undo counts them.
    const std::vector<bool> ends = EntryEnds(applyPositions, earlier);
    const auto entryCount = static_cast<std::size_t>(std::count(ends.begin(), ends.end(), true));
    std::size_t entriesDone = 0;
    if (progress) {
        run.Progress = [&](std::size_t finished, std::size_t) {
            entriesDone += ends[finished - 1] ? 1 : 0;
            progress(entriesDone, entryCount);
        };
    }
    run.Stop = stop;
    run.Check.Begun = stamps.Begun;
    const RunReport ran = RunJournaledSteps(
        journal.Value(),
        [&](std::size_t at, StepFolders& folders, std::vector<StepResult>& results) {
            const bool exchangedWithNext = at + 1 < journal.Value().Count()
                && journal.Value().Entry(at + 1).ExchangedWithPrevious;
            undo.Do(at, folders, results, exchangedWithNext);
        },
        run);
    report.JournalError = ran.JournalError;
    report.Stopped = ran.Stopped;
    report.Problems.insert(report.Problems.end(), steps.Problems.begin(), steps.Problems.end());

    for (std::size_t at = 0; at < ran.Steps.size(); ++at) {
        EntryPlan& plan = plans[applyPositions[at]];
        plan.Outcome = OutcomeOf(ran.Steps[at].Outcome);
        plan.Error = ran.Steps[at].Error.value();
    }
    report.Entries.reserve(apply.Plan.size());
    for (std::size_t position = 0; position < apply.Plan.size(); ++position)
        report.Entries.push_back({ std::move(apply.Plan[position].Rename), plans[position].Outcome,
            plans[position].Error });
    report.Left = CountEntries(report.Entries, UndoOutcome::Blocked);
    if (!ran.Stopped && ran.JournalError.empty()) {
        if (auto finished = journal.Value().Finish(report.Left); !finished)
            report.JournalError = finished.Error();
    }
    return report;
}

} // namespace talvik
