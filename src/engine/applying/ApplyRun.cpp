#include "engine/applying/ApplyRun.h"

#include "engine/applying/RenameOrder.h"
#include "engine/applying/RenamePlan.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"

#include <unordered_map>
#include <unordered_set>

namespace talvik {

namespace {

constexpr const char* NoJournalFolder = "找不到保存重命名日志的文件夹";

ApplyResult Ended(ApplyStatus status, std::string error = {}, ShelvedJournal journal = {})
{
    return { status, std::move(error), std::move(journal) };
}

std::vector<PlannedRename> RenamesOf(const std::vector<RowAction>& actions)
{
    std::vector<PlannedRename> plan;
    for (const RowAction& action : actions) {
        if (action.Do == RowAction::Kind::Rename)
            plan.push_back(action.Rename);
    }
    return plan;
}

// The journal's plan: every step, temporary names included, so that an undo takes each back.
std::vector<PlannedRename> PlanOf(const std::vector<RenameStep>& steps)
{
    std::vector<PlannedRename> plan;
    plan.reserve(steps.size());
    for (const RenameStep& step : steps)
        plan.push_back({ step.Row, step.Folder, step.From, step.To });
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
    const std::vector<std::string>& roots, const std::vector<RowAction>& actions,
    const FolderFacts& facts, const RowStep& step, const ApplyOptions& options)
{
    const std::vector<RenameStep> steps = OrderRenames(RenamesOf(actions), facts);
    // Renaming without a record of the old names is what the journal exists to prevent, so an
    // apply that cannot be journaled renames nothing.
    std::optional<RenameJournal> journal;
    const std::string folder
        = options.JournalFolder.empty() ? DefaultJournalFolder() : options.JournalFolder;
    if (!steps.empty()) {
        if (folder.empty())
            return Ended(ApplyStatus::JournalRefused, NoJournalFolder);
        Result<RenameJournal> begun = RenameJournal::Begin(folder, kind, PlanOf(steps), roots);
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
    std::unordered_map<std::size_t, const RowAction*> renamedRows;
    for (const RowAction& action : actions) {
        if (action.Do == RowAction::Kind::Rename) {
            renamedRows.emplace(action.Rename.Row, &action);
            continue;
        }
        if (IsSet(options.Stop))
            return stopped();
        const std::error_code outcome
            = action.Do == RowAction::Kind::Keep ? step(action) : action.Outcome;
        if (action.Do != RowAction::Kind::Skip
            && !WriteRenameOutcome(list, generation, action.Rename.Row, outcome))
            return listGone();
        rowDone();
    }

    // A rename through a temporary name is two steps; once its first has failed, its second is
    // skipped, and between them no stop is taken, so no entry is left under a temporary name.
    std::unordered_set<std::size_t> failedRows;
    std::size_t underTemporaryName = 0;
    for (std::size_t position = 0; position < steps.size(); ++position) {
        const RenameStep& next = steps[position];
        if (underTemporaryName == 0 && IsSet(options.Stop))
            return stopped();
        if (failedRows.contains(next.Row)) {
            if (const Result<void> recorded = journal->Skipped(position); !recorded)
                return Ended(ApplyStatus::JournalBroken, recorded.Error(), journalName);
            continue;
        }
        RowAction action = *renamedRows.at(next.Row);
        action.Rename = { next.Row, next.Folder, next.From, next.To };
        const std::error_code outcome = step(action);
        const Result<void> recorded
            = outcome ? journal->Failed(position, outcome.value()) : journal->Done(position);
        if (next.FromTemporary && underTemporaryName > 0)
            --underTemporaryName;
        if (!recorded) {
            // The rename happened; its row says so even though the apply stops here.
            static_cast<void>(WriteRenameOutcome(list, generation, next.Row, outcome));
            return Ended(ApplyStatus::JournalBroken, recorded.Error(), journalName);
        }
        if (next.ToTemporary && !outcome) {
            ++underTemporaryName;
            continue;
        }
        if (next.ToTemporary)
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
