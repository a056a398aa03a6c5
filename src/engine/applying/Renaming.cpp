#include "engine/applying/Renaming.h"

#include "engine/applying/ApplyRun.h"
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
    std::vector<RowAction> actions;
    actions.reserve(list.Count());
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry)
            return { ApplyStatus::ListReplaced, {}, {} };
        const RenamePlan plan = PlanRename(*entry, nameTemplate);
        RowAction& action = actions.emplace_back();
        action.Rename = { row, FolderOfEntry(*entry, entry->Directory), plan.From, plan.To };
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
        list, generation, JournalKind::Rename, roots, actions,
        [](const RowAction& action) {
            return RenameWithin(action.Rename.Folder, action.Rename.From, action.Rename.To,
                action.Do == RowAction::Kind::Keep);
        },
        options);
}

} // namespace talvik
