#include "engine/applying/ApplyRun_p.h"

#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/RenamePlan.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournaledSteps.h"
#include "engine/journal/RenameJournal.h"
#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace talvik {

namespace {

constexpr const char* NoJournalFolder = "找不到保存重命名日志的文件夹";

ApplyResult Ended(ApplyStatus status, std::string error = {}, ShelvedJournal journal = {})
{
    return { status, std::move(error), std::move(journal), {} };
}

// The renames of the actions, moved out of them: an action keeps its row.
std::vector<PlannedRename> RenamesOf(std::vector<RowAction>& actions)
{
    std::vector<PlannedRename> renames;
    renames.reserve(actions.size());
    for (RowAction& action : actions) {
        if (action.Do == RowAction::Kind::Rename) {
            renames.push_back(std::move(action.Rename));
            action.Rename.Row = renames.back().Row;
        }
    }
    return renames;
}

// What the apply needs to know of each step besides its rename: whether it is the second half of
// a rename through a temporary name, and the step where its row's entry gets its new name. Looked
// at for every step, so kept in plain arrays by position and by row.
struct StepRoles {
    static constexpr std::size_t None = SIZE_MAX;
    // For the second half of a rename through a temporary name, the position of its first half.
    std::vector<std::size_t> FirstHalf;
    // Of each row, its last step.
    std::vector<std::size_t> LastOfRow;
};

std::vector<JournalEntry> PlanOf(std::vector<RenameStep>&& steps, StepRoles& roles)
{
    std::vector<JournalEntry> plan;
    plan.reserve(steps.size());
    roles.FirstHalf.assign(steps.size(), StepRoles::None);
    std::size_t rows = 0;
    for (const RenameStep& step : steps)
        rows = std::max(rows, step.Row + 1);
    roles.LastOfRow.assign(rows, StepRoles::None);
    std::unordered_map<std::size_t, std::size_t> toTemporary;
    for (RenameStep& step : steps) {
        const std::size_t position = plan.size();
        if (step.ToTemporary)
            toTemporary[step.Row] = position;
        if (step.FromTemporary && toTemporary.contains(step.Row))
            roles.FirstHalf[position] = toTemporary[step.Row];
        roles.LastOfRow[step.Row] = position;
        JournalEntry& entry = plan.emplace_back();
        entry.Rename
            = { step.Row, std::move(step.Folder), std::move(step.From), std::move(step.To) };
        entry.ExchangedWithPrevious = step.ExchangedWithPrevious;
    }
    return plan;
}

StepResult Outcome(std::error_code error)
{
    return { error ? StepOutcome::Failed : StepOutcome::Done, error };
}

// Does the apply's steps: each rename, or exchange, in its journaled folder, and puts an entry
// whose second step failed back under its old name.
class ApplySteps {
public:
    ApplySteps(const RenameJournal& journal, const StepRoles& roles)
        : Journal(journal)
        , Roles(roles)
        , FailedRows(roles.LastOfRow.size())
    {
    }

    void Do(std::size_t position, StepFolders& folders, std::vector<StepResult>& results)
    {
        const JournalEntry& entry = Journal.Entry(position);
        const bool exchange
            = position + 1 < Journal.Count() && Journal.Entry(position + 1).ExchangedWithPrevious;
        if (const std::error_code failed = FailureOf(entry.Rename.Row)) {
            // A rename that cannot go on: its later steps, and an exchange with it, are left,
            // and the entry it would have been exchanged with fails with it.
            results[position] = { StepOutcome::Skipped, failed };
            if (exchange) {
                results[position + 1] = { StepOutcome::Skipped, failed };
                RowFailed(Journal.Entry(position + 1).Rename.Row, failed);
            }
            return;
        }
        // An entry that was not there when the plan was made is not renamed: whatever has its
        // name now is not the entry the list showed.
        const OpenedFolder* folder = nullptr;
        std::error_code error = entry.Identity ? folders.Open(entry, folder) : SystemError(ENOENT);
        if (exchange) {
            if (!error && !Journal.Entry(position + 1).Identity)
                error = SystemError(ENOENT);
            if (!error)
                error
                    = ExchangeNamesAt(folder->Descriptor.Get(), entry.Rename.From, entry.Rename.To);
            results[position] = Outcome(error);
            results[position + 1] = Outcome(error);
            return;
        }
        if (!error)
            error = RenameNoReplaceAt(folder->Descriptor.Get(), entry.Rename.From, entry.Rename.To);
        results[position] = Outcome(error);
        const std::size_t first = Roles.FirstHalf[position];
        if (error && first != StepRoles::None && folder != nullptr)
            results[position] = GoBack(*folder, entry, Journal.Entry(first), error);
    }

    // Notes a failure of the row, so its later steps are left.
    void RowFailed(std::size_t row, std::error_code error)
    {
        if (!FailedRows[row])
            FailedRows[row] = error;
    }

    // The error a failed row shows; none for a row that has not failed.
    std::error_code FailureOf(std::size_t row) const { return FailedRows[row]; }

    std::vector<std::string> LeftUnderTemporaryName;

private:
    // The second step of a rename through a temporary name failed: the entry goes back from the
    // temporary name to the one it had, so it is never left hidden.
    StepResult GoBack(const OpenedFolder& folder, const JournalEntry& second,
        const JournalEntry& first, std::error_code error)
    {
        if (!RenameNoReplaceAt(folder.Descriptor.Get(), second.Rename.From, first.Rename.From))
            return { StepOutcome::WentBack, error };
        LeftUnderTemporaryName.push_back(JoinPath(second.Rename.Folder, second.Rename.From));
        return { StepOutcome::Failed, error };
    }

    const RenameJournal& Journal;
    const StepRoles& Roles;
    // By row: none for a row that has not failed.
    std::vector<std::error_code> FailedRows;
};

} // namespace

std::error_code ProblemOutcome(const RowPreview& preview)
{
    if (preview.Kind != PreviewKind::Problem)
        return {};
    return SystemError(preview.Error);
}

ApplyResult RunRowActions(FileList& list, ListGeneration generation, JournalKind kind,
    const std::vector<std::string>& roots, std::vector<RowAction> actions, const FolderFacts& facts,
    const ApplyOptions& options)
{
    // The paths of the folders renamed in place, as the list names them: the rows below one go by
    // its new path once it is renamed.
    std::unordered_map<std::size_t, std::string> movedFolders;
    if (kind == JournalKind::Rename) {
        for (const RowAction& action : actions)
            if (action.Do == RowAction::Kind::Rename && action.IsFolder)
                movedFolders.emplace(
                    action.Rename.Row, JoinPath(action.Rename.Folder, action.Rename.From));
    }
    StepRoles roles;
    std::vector<JournalEntry> plan = PlanOf(OrderRenames(RenamesOf(actions), facts), roles);
    // Renaming without a record of the old names is what the journal exists to prevent, so an
    // apply that cannot be journaled renames nothing.
    std::optional<RenameJournal> journal;
    const std::string folder
        = options.JournalFolder.empty() ? DefaultJournalFolder() : options.JournalFolder;
    if (!plan.empty()) {
        if (folder.empty())
            return Ended(ApplyStatus::JournalRefused, NoJournalFolder);
        Result<RenameJournal> begun = RenameJournal::Begin(folder, kind, std::move(plan), roots);
        if (!begun)
            return Ended(ApplyStatus::JournalRefused, begun.Error());
        journal.emplace(std::move(begun).Value());
    }
    const ShelvedJournal journalName
        = journal ? ShelvedJournal { folder, journal->Name() } : ShelvedJournal();
    // A run that ends early still finishes its journal: the renames done so far stay undoable.
    const auto endEarly = [&](ApplyStatus status) {
        if (journal)
            static_cast<void>(journal->Finish());
        return Ended(status, {}, journalName);
    };

    std::size_t done = 0;
    const auto rowDone = [&] {
        ++done;
        if (options.Progress)
            options.Progress(done);
    };
    // The rows that rename nothing come first, and say why: a refusal is a failure, a name left
    // alone is none.
    for (const RowAction& action : actions) {
        if (action.Do == RowAction::Kind::Rename)
            continue;
        if (IsSet(options.Stop))
            return endEarly(ApplyStatus::Stopped);
        bool written = true;
        if (action.Do == RowAction::Kind::Settled)
            written = WriteRenameOutcome(list, generation, action.Rename.Row, action.Outcome);
        else if (const std::string status = LeftAloneStatus(action.Why);
                 action.Do == RowAction::Kind::Leave && !status.empty())
            written = list.WriteStatus(generation, action.Rename.Row, status, TextColour::Grey);
        if (!written)
            return endEarly(ApplyStatus::ListReplaced);
        rowDone();
    }
    if (!journal)
        return Ended(ApplyStatus::Applied, {}, journalName);

    ApplySteps steps(*journal, roles);
    // A row is written once: when its entry has its new name, or at its first failure.
    std::vector<bool> writtenRows(roles.LastOfRow.size(), false);
    const auto writeRow = [&](std::size_t row, std::error_code error) {
        if (writtenRows[row])
            return true;
        writtenRows[row] = true;
        if (error || kind != JournalKind::Rename) {
            if (!WriteRenameOutcome(list, generation, row, error))
                return false;
            rowDone();
            return true;
        }
        // Renamed in place: the row keeps the name its entry has now, and the rows below a
        // renamed folder its new path.
        const std::string& renamedTo = journal->Entry(roles.LastOfRow[row]).Rename.To;
        RowUpdate update { row, StatusRenamed, TextColour::Black, std::nullopt,
            TranslationOrigin::None, renamedTo };
        if (!list.WriteRows(generation, std::span(&update, 1)))
            return false;
        if (const auto moved = movedFolders.find(row); moved != movedFolders.end()
            && !list.MoveFolder(
                generation, moved->second, JoinPath(FolderOfPath(moved->second), renamedTo)))
            return false;
        rowDone();
        return true;
    };
    StepRun run;
    run.Stop = options.Stop;
    run.Recorded = [&](std::size_t position, const StepResult& result) {
        const std::size_t row = journal->Entry(position).Rename.Row;
        switch (result.Outcome) {
        case StepOutcome::Done:
            return roles.LastOfRow[row] != position || writeRow(row, {});
        case StepOutcome::Skipped:
            return writeRow(row, steps.FailureOf(row));
        default:
            steps.RowFailed(row, result.Error);
            return writeRow(row, result.Error);
        }
    };
    const RunReport report = RunJournaledSteps(
        *journal,
        [&steps](std::size_t position, StepFolders& folders, std::vector<StepResult>& results) {
            steps.Do(position, folders, results);
        },
        run);
    ApplyResult result = Ended(ApplyStatus::Applied, {}, journalName);
    result.LeftUnderTemporaryName = std::move(steps.LeftUnderTemporaryName);
    if (!report.JournalError.empty()) {
        // The step the journal could not record was done; its row says so.
        const StepResult& unrecorded = report.Steps[report.UnrecordedAt];
        if (unrecorded.Outcome != StepOutcome::Skipped)
            static_cast<void>(
                writeRow(journal->Entry(report.UnrecordedAt).Rename.Row, unrecorded.Error));
        result.Status = ApplyStatus::JournalBroken;
        result.Error = report.JournalError;
        return result;
    }
    if (report.Stopped || report.Ended) {
        static_cast<void>(journal->Finish());
        result.Status = report.Stopped ? ApplyStatus::Stopped : ApplyStatus::ListReplaced;
        return result;
    }
    if (const Result<void> finished = journal->Finish(); !finished) {
        result.Status = ApplyStatus::JournalBroken;
        result.Error = finished.Error();
        return result;
    }
    PruneJournals(folder, KeptApplies);
    return result;
}

} // namespace talvik
