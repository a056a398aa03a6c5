#include "engine/applying/Renaming.h"

#include "engine/applying/ApplyRun_p.h"
#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/RenamePlan.h"
#include "platform/PathText.h"
#include "platform/Result.h"

namespace talvik {

namespace {

// The folder a row's entry is renamed in: a file's own folder, a folder row's parent.
std::string FolderOfEntry(const FileEntry& entry, const std::string& directory)
{
    return entry.IsFolder ? ParentFolderOf(directory) : directory;
}

} // namespace

ApplyResult ApplyNamesInPlace(
    FileList& list, const std::string& nameTemplate, const ApplyOptions& options)
{
    const ListGeneration generation = list.Generation();
    // The same checks the window shows, over the folders as they are now: a row whose new name
    // cannot be given is not touched.
    CheckedNames names = CheckNamesInPlace(list, generation, nameTemplate, nullptr);
    std::optional<NamePreview>& preview = names.Preview;
    const FolderFacts& facts = *names.Facts;
    if (!preview)
        return { ApplyStatus::ListReplaced, {}, {}, {} };
    std::vector<RowAction> actions;
    actions.reserve(list.Count());
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry || row > preview->Rows.size())
            return { ApplyStatus::ListReplaced, {}, {}, {} };
        // The checks composed the new name as the apply does; it is taken from them.
        RowPreview& checked = preview->Rows[row - 1];
        RowAction& action = actions.emplace_back();
        action.Rename.Row = row;
        action.IsFolder = entry->IsFolder;
        action.Rename.Folder = FolderOfEntry(*entry, entry->Directory);
        action.Rename.From = EntryNameOf(*entry);
        switch (checked.Kind) {
        case PreviewKind::Problem:
            action.Do = RowAction::Kind::Settled;
            action.Outcome = ProblemOutcome(checked);
            break;
        case PreviewKind::NotRenamed:
            // Where the row's folder cannot be used it fails; without a translation it is left
            // alone and says so; with neither template nor translation it is left as it is.
            if (checked.Error != 0) {
                action.Do = RowAction::Kind::Settled;
                action.Outcome = SystemError(checked.Error);
            } else if (checked.Why != LeftAlone::No) {
                action.Do = RowAction::Kind::Leave;
                action.Why = checked.Why;
            }
            break;
        case PreviewKind::Unchanged:
            action.Do = RowAction::Kind::Leave;
            action.Why = checked.Why;
            break;
        case PreviewKind::NewName:
            action.Rename.To = std::move(checked.Text);
            // A folder that is no absolute path is never taken relative to the working folder.
            if (action.Rename.Folder.empty() || action.Rename.Folder.front() != '/') {
                action.Do = RowAction::Kind::Settled;
                action.Outcome = SystemError(ENOENT);
            } else {
                action.Do = RowAction::Kind::Rename;
            }
            break;
        }
    }
    if (actions.empty())
        return { ApplyStatus::NothingListed, {}, {}, {} };
    std::vector<std::string> roots;
    for (const ListRoot& root : list.Roots(generation).value_or(std::vector<ListRoot>()))
        roots.push_back(root.Path);
    return RunRowActions(
        list, generation, JournalKind::Rename, roots, std::move(actions), facts, options);
}

RowProblems ProblemRowsInPlace(
    const FileList& list, ListGeneration generation, const std::string& nameTemplate)
{
    CheckedNames checked = CheckNamesInPlace(list, generation, nameTemplate, nullptr);
    return checked.Preview ? TakeProblems(std::move(*checked.Preview)) : RowProblems();
}

} // namespace talvik
