// "另存为" (ApplyNamesToCopy, declared with the other apply steps in Renaming.h): the roots are
// copied into the chosen folder first, then the rows are renamed inside those copies only.
#include "engine/applying/ApplyRun_p.h"
#include "engine/applying/CopyPlace_p.h"
#include "engine/applying/FolderCopy_p.h"
#include "engine/applying/RenamePlan.h"
#include "engine/applying/Renaming.h"
#include "engine/applying/RootCopies.h"
#include "platform/FolderCreation.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace talvik {

namespace {

std::error_code OpenChosenFolder(const std::string& chosenFolder, FileDescriptor& chosen)
{
    const std::string path = TrimTrailingSlashes(chosenFolder);
    if (path.empty())
        return SystemError(ENOENT);
    // The folder the user chose is entered even through a link; only what lies inside it is not.
    std::error_code error = OpenFolder(path, FinalLink::Follow, chosen);
    if (error.value() == ENOENT) {
        error = CreateFolderPath(path);
        if (!error)
            error = OpenFolder(path, FinalLink::Follow, chosen);
    }
    return error;
}

// What to do with one row in the copies, decided before anything is renamed.
RowAction PlanInCopy(const FileEntry& entry, const std::string& nameTemplate, const RootCopy* root,
    const CopyRecord& record, const std::string& chosenPath, const RowPreview& preview)
{
    RowAction action;
    action.Rename.Row = entry.Number;
    const auto settle = [&action](std::error_code outcome) {
        action.Do = RowAction::Kind::Settled;
        action.Outcome = outcome;
        return action;
    };
    if (root == nullptr)
        return settle(SystemError(ENOENT));
    if (root->Refusal)
        return settle(root->Refusal);
    const RenamePlan plan = PlanRename(entry, nameTemplate);
    const std::optional<PlaceInCopy> place = PlaceOf(entry, plan.From, *root);
    if (!place)
        return settle(SystemError(ENOENT));
    // A file whose copy failed keeps that failure, even when something stale has its name.
    if (const std::error_code copied = record.OutcomeOf(place->Entry))
        return settle(copied);
    // The checks found that the copy's new name cannot be given.
    if (const std::error_code problem = ProblemOutcome(preview))
        return settle(problem);
    switch (plan.Next) {
    case RenamePlan::Step::Skip:
        return action;
    case RenamePlan::Step::Refuse:
        return settle(plan.Error);
    case RenamePlan::Step::Leave:
        action.Do = RowAction::Kind::Leave;
        action.Why = plan.Why;
        return action;
    case RenamePlan::Step::Rename:
        action.Do = RowAction::Kind::Rename;
        break;
    }
    action.Rename.Folder = place->Folder.empty() ? chosenPath : JoinPath(chosenPath, place->Folder);
    action.Rename.From = plan.From;
    action.Rename.To = plan.To;
    return action;
}

bool FailEveryRow(FileList& list, ListGeneration generation, std::error_code error)
{
    for (std::size_t row = list.Count(); row >= 1; --row) {
        if (!WriteRenameOutcome(list, generation, row, error))
            return false;
    }
    return true;
}

} // namespace

ApplyResult ApplyNamesToCopy(FileList& list, const std::string& chosenFolder,
    bool includeSubfolders, const std::string& nameTemplate, const ApplyOptions& options)
{
    const ListGeneration generation = list.Generation();
    const std::optional<std::vector<ListRoot>> roots = list.Roots(generation);
    if (!roots)
        return { ApplyStatus::ListReplaced, {}, {}, {} };
    if (list.Count() == 0)
        return { ApplyStatus::NothingListed, {}, {}, {} };

    FileDescriptor chosen;
    if (const std::error_code error = OpenChosenFolder(chosenFolder, chosen)) {
        const bool written = FailEveryRow(list, generation, error);
        return { written ? ApplyStatus::ChosenFolderFailed : ApplyStatus::ListReplaced, {}, {},
            {} };
    }
    const RootCopies copies(*roots);
    if (copies.AnyLandsOnASource(chosen.Get())) {
        const bool written = FailEveryRow(list, generation, SystemError(EINVAL));
        return { written ? ApplyStatus::DestinationIsSource : ApplyStatus::ListReplaced, {}, {},
            {} };
    }
    // The new names are checked against the copies as they will be, before anything is copied.
    const FolderFacts facts = FolderFacts::ForCopyInto(
        list, generation, TrimTrailingSlashes(chosenFolder), includeSubfolders);
    const std::optional<NamePreview> preview = PreviewNames(list, generation, nameTemplate, facts);
    if (!preview)
        return { ApplyStatus::ListReplaced, {}, {}, {} };
    CopyRecord record;
    copies.Copy(chosen.Get(), includeSubfolders, record, options.Stop);
    // A stop during the copy renames nothing: the copies made so far stay as they are, under the
    // originals' names, and no row is written.
    if (IsSet(options.Stop))
        return { ApplyStatus::Stopped, {}, {}, {} };

    const std::string chosenPath = TrimTrailingSlashes(chosenFolder);
    std::vector<RowAction> actions;
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry || row > preview->Rows.size())
            return { ApplyStatus::ListReplaced, {}, {}, {} };
        actions.push_back(PlanInCopy(*entry, nameTemplate, copies.RootOfRow(row), record,
            chosenPath, preview->Rows[row - 1]));
    }
    return RunRowActions(list, generation, JournalKind::Copy, copies.CopiedPaths(chosenPath),
        std::move(actions), facts, options);
}

RowProblems ProblemRowsInCopy(const FileList& list, ListGeneration generation,
    const std::string& chosenFolder, bool includeSubfolders, const std::string& nameTemplate)
{
    const std::optional<std::vector<ListRoot>> roots = list.Roots(generation);
    if (!roots)
        return {};
    // A chosen folder that is not there yet holds no root.
    FileDescriptor chosen;
    if (!OpenFolder(TrimTrailingSlashes(chosenFolder), FinalLink::Follow, chosen)
        && RootCopies(*roots).AnyLandsOnASource(chosen.Get()))
        return {};
    std::optional<NamePreview> preview = PreviewNames(list, generation, nameTemplate,
        FolderFacts::ForCopyInto(
            list, generation, TrimTrailingSlashes(chosenFolder), includeSubfolders));
    return preview ? TakeProblems(std::move(*preview)) : RowProblems();
}

} // namespace talvik
