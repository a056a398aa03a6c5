#include "engine/applying/Renaming.h"

#include "engine/applying/ApplyRun.h"
#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/RenamePlan.h"
#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <sys/stat.h>

namespace talvik {

namespace {

// Renames `from` to `to` in the folder; with `keep` (the new name is the old one) only checks that
// the entry is there.
std::error_code RenameWithin(
    const std::string& directory, const std::string& from, const std::string& to, bool keep)
{
    if (directory.empty() || directory.front() != '/')
        return SystemError(ENOENT);
    const std::string path = JoinPath(directory, from);
    if (keep) {
        struct stat info { };
        return lstat(path.c_str(), &info) == 0 ? std::error_code() : LastSystemError();
    }
    return RenameNoReplace(path, JoinPath(directory, to));
}

// The folder a row's entry is renamed in: a file's own folder, a folder row's parent.
std::string FolderOfEntry(const FileEntry& entry, const std::string& directory)
{
    return entry.IsFolder ? ParentFolderOf(directory) : directory;
}

} // namespace

bool RenameEntry(FileList& list, ListGeneration generation, std::size_t row,
    const std::string& directory, const std::string& nameTemplate)
{
    const auto entry = list.Read(generation, row);
    if (!entry)
        return false;
    const RenamePlan plan = PlanRename(*entry, nameTemplate);
    if (plan.Next == RenamePlan::Step::Skip)
        return true;
    const std::error_code error = plan.Next == RenamePlan::Step::Refuse
        ? plan.Error
        : RenameWithin(directory, plan.From, plan.To, plan.Next == RenamePlan::Step::Keep);
    return WriteRenameOutcome(list, generation, row, error);
}

ApplyResult ApplyNamesInPlace(
    FileList& list, const std::string& nameTemplate, const ApplyOptions& options)
{
    const ListGeneration generation = list.Generation();
    // The same checks the window shows: a row whose new name cannot be given is not touched.
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, generation);
    const std::optional<NamePreview> preview = PreviewNames(list, generation, nameTemplate, facts);
    if (!preview)
        return { ApplyStatus::ListReplaced, {}, {} };
    std::vector<RowAction> actions;
    actions.reserve(list.Count());
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry || row > preview->Rows.size())
            return { ApplyStatus::ListReplaced, {}, {} };
        const RenamePlan plan = PlanRename(*entry, nameTemplate);
        RowAction& action = actions.emplace_back();
        action.Rename = { row, FolderOfEntry(*entry, entry->Directory), plan.From, plan.To };
        if (const std::error_code problem = ProblemOutcome(preview->Rows[row - 1])) {
            action.Do = RowAction::Kind::Settled;
            action.Outcome = problem;
            continue;
        }
        switch (plan.Next) {
        case RenamePlan::Step::Skip:
            break;
        case RenamePlan::Step::Refuse:
            action.Do = RowAction::Kind::Settled;
            action.Outcome = plan.Error;
            break;
        case RenamePlan::Step::Keep:
            action.Do = RowAction::Kind::Keep;
            break;
        case RenamePlan::Step::Rename:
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
        return { ApplyStatus::NothingListed, {}, {} };
    std::vector<std::string> roots;
    for (const ListRoot& root : list.Roots(generation).value_or(std::vector<ListRoot>()))
        roots.push_back(root.Path);
    return RunRowActions(
        list, generation, JournalKind::Rename, roots, actions, facts,
        [](const RowAction& action) {
            return RenameWithin(action.Rename.Folder, action.Rename.From, action.Rename.To,
                action.Do == RowAction::Kind::Keep);
        },
        options);
}

std::size_t ProblemRowsInPlace(const FileList& list, const std::string& nameTemplate)
{
    const ListGeneration generation = list.Generation();
    const std::optional<NamePreview> preview = PreviewNames(
        list, generation, nameTemplate, FolderFacts::ForRenameInPlace(list, generation));
    return preview ? ProblemRows(*preview) : 0;
}

} // namespace talvik
