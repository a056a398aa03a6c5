#include "engine/applying/ApplyRun.h"

#include "engine/applying/RenameOrder.h"
#include "engine/applying/RenamePlan.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"

#include <algorithm>
#include <unordered_set>

namespace talvik {

namespace {

constexpr const char* NoJournalFolder = "找不到保存重命名日志的文件夹";

ApplyResult Ended(ApplyStatus status, std::string error = {}, ShelvedJournal journal = {})
{
    return { status, std::move(error), std::move(journal) };
}

// The renames of the actions, moved out of them: an action keeps its row and its folder for the
// copy's steps.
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

// Which steps go to a temporary name or come from one, by position; the steps' texts move into
// the journal's plan.
struct StepKinds {
    std::vector<bool> ToTemporary;
    std::vector<bool> FromTemporary;
};

std::vector<PlannedRename> PlanOf(std::vector<RenameStep>&& steps, StepKinds& kinds)
{
    std::vector<PlannedRename> plan;
    plan.reserve(steps.size());
    kinds.ToTemporary.reserve(steps.size());
    kinds.FromTemporary.reserve(steps.size());
    for (RenameStep& step : steps) {
        plan.push_back(
            { step.Row, std::move(step.Folder), std::move(step.From), std::move(step.To) });
        kinds.ToTemporary.push_back(step.ToTemporary);
        kinds.FromTemporary.push_back(step.FromTemporary);
    }
    return plan;
}

} // namespace

std::error_code ProblemOutcome(const RowPreview& preview)
{
    if (preview.Kind != PreviewKind::Problem)
        return {};
    return SystemError(preview.Error);
}

ApplyResult RunRowActions(FileList& list, ListGeneration generation, JournalKind kind,
    const std::vector<std::string>& roots, std::vector<RowAction> actions, const FolderFacts& facts,
    const RowStep& step, const ApplyOptions& options)
{
    StepKinds kinds;
    std::vector<PlannedRename> plan = PlanOf(OrderRenames(RenamesOf(actions), facts), kinds);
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
    const auto stopped = [&] {
        if (journal)
            static_cast<void>(journal->Finish()); // the renames done so far stay undoable
        return Ended(ApplyStatus::Stopped, {}, journalName);
    };
    const auto listGone = [&] {
        if (journal)
            static_cast<void>(journal->Finish());
        return Ended(ApplyStatus::ListReplaced, {}, journalName);
    };

    std::size_t done = 0;
    const auto rowDone = [&] {
        ++done;
        if (options.Progress)
            options.Progress(done);
    };
    // The rows that rename nothing come first: a kept name is looked at before any rename can
    // move its folder.
    std::size_t lastRow = 0;
    for (const RowAction& action : actions)
        lastRow = std::max(lastRow, action.Rename.Row);
    std::vector<const RowAction*> renamedRows(lastRow + 1, nullptr);
    for (const RowAction& action : actions) {
        if (action.Do == RowAction::Kind::Rename) {
            renamedRows[action.Rename.Row] = &action;
            continue;
        }
        if (IsSet(options.Stop))
            return stopped();
        const std::error_code outcome
            = action.Do == RowAction::Kind::Keep ? step(action, action.Rename) : action.Outcome;
        if (action.Do != RowAction::Kind::Skip
            && !WriteRenameOutcome(list, generation, action.Rename.Row, outcome))
            return listGone();
        rowDone();
    }

    // A rename through a temporary name is two steps; once its first has failed, its second is
    // skipped, and between them no stop is taken, so no entry is left under a temporary name.
    std::unordered_set<std::size_t> failedRows;
    std::size_t underTemporaryName = 0;
    const std::size_t steps = journal ? journal->Count() : 0;
    for (std::size_t position = 0; position < steps; ++position) {
        const PlannedRename& next = journal->Entry(position).Rename;
        const bool toTemporary = kinds.ToTemporary[position];
        if (underTemporaryName == 0 && IsSet(options.Stop))
            return stopped();
        if (failedRows.contains(next.Row)) {
            if (const Result<void> recorded = journal->Skipped(position); !recorded)
                return Ended(ApplyStatus::JournalBroken, recorded.Error(), journalName);
            continue;
        }
        const std::error_code outcome = step(*renamedRows[next.Row], next);
        const Result<void> recorded
            = outcome ? journal->Failed(position, outcome.value()) : journal->Done(position);
        if (kinds.FromTemporary[position] && underTemporaryName > 0)
            --underTemporaryName;
        if (!recorded) {
            // The rename happened; its row says so even though the apply stops here.
            static_cast<void>(WriteRenameOutcome(list, generation, next.Row, outcome));
            return Ended(ApplyStatus::JournalBroken, recorded.Error(), journalName);
        }
        if (toTemporary && !outcome) {
            ++underTemporaryName;
            continue;
        }
        if (toTemporary)
            failedRows.insert(next.Row);
        if (!WriteRenameOutcome(list, generation, next.Row, outcome))
            return listGone();
        rowDone();
    }
    if (journal) {
        if (const Result<void> finished = journal->Finish(); !finished)
            return Ended(ApplyStatus::JournalBroken, finished.Error(), journalName);
        PruneJournals(folder, KeptApplies);
    }
    return Ended(ApplyStatus::Applied, {}, journalName);
}

} // namespace talvik
