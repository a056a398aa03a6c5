#include "engine/applying/ApplyRun.h"

#include "engine/applying/RenamePlan.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"

namespace talvik {

namespace {

constexpr const char* NoJournalFolder = "找不到保存重命名日志的文件夹";

ApplyResult Ended(ApplyStatus status, std::string error = {}, std::string journal = {})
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

} // namespace

ApplyResult RunRowActions(FileList& list, ListGeneration generation, JournalKind kind,
    const std::vector<std::string>& roots, const std::vector<RowAction>& actions,
    const RowStep& step, const ApplyOptions& options)
{
    std::vector<PlannedRename> plan = RenamesOf(actions);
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
    const std::string journalName = journal ? journal->Name() : std::string();

    std::size_t position = 0;
    std::size_t done = 0;
    for (const RowAction& action : actions) {
        if (IsSet(options.Stop)) {
            if (journal)
                static_cast<void>(journal->Finish()); // the renames done so far stay undoable
            return Ended(ApplyStatus::Stopped, {}, journalName);
        }
        std::error_code outcome = action.Outcome;
        if (action.Do == RowAction::Kind::Keep || action.Do == RowAction::Kind::Rename)
            outcome = step(action);
        if (action.Do == RowAction::Kind::Rename) {
            const Result<void> recorded
                = outcome ? journal->Failed(position, outcome.value()) : journal->Done(position);
            ++position;
            if (!recorded) {
                // The rename happened; its row says so even though the apply stops here.
                static_cast<void>(WriteRenameOutcome(list, generation, action.Rename.Row, outcome));
                return Ended(ApplyStatus::JournalBroken, recorded.Error(), journalName);
            }
        }
        if (action.Do != RowAction::Kind::Skip
            && !WriteRenameOutcome(list, generation, action.Rename.Row, outcome)) {
            if (journal)
                static_cast<void>(journal->Finish());
            return Ended(ApplyStatus::ListReplaced, {}, journalName);
        }
        ++done;
        if (options.Progress)
            options.Progress(done);
    }
    if (journal) {
        if (const Result<void> finished = journal->Finish(); !finished)
            return Ended(ApplyStatus::JournalBroken, finished.Error(), journalName);
        PruneJournals(folder, KeptApplies);
    }
    return Ended(ApplyStatus::Applied, {}, journalName);
}

} // namespace talvik
