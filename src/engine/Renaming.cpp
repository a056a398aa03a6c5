/*
 * Renames list entries where they are, without replacing anything. RenameEntry plans a row's new
 * name, carries it out in the given folder and writes the outcome into the row. ApplyNamesInPlace
 * drives it over the whole list under the generation it read first, stopping as soon as a row is
 * gone or the list has changed.
 */
#include "engine/Renaming.h"

#include "engine/RenamePlan.h"
#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <sys/stat.h>

namespace talvik {

namespace {

std::error_code RenameWithin(const std::string& directory, const RenamePlan& plan)
{
    if (directory.empty() || directory.front() != '/')
        return SystemError(ENOENT);
    const std::string from = JoinPath(directory, plan.From);
    if (plan.Next == RenamePlan::Step::Keep) {
        // For an unchanged name, lstat only checks that the entry is still there, without
        // following a link, so a vanished entry still fails its row.
        struct stat info { };
        return lstat(from.c_str(), &info) == 0 ? std::error_code() : LastSystemError();
    }
    // Fails instead of replacing an entry already at the new name.
    return RenameNoReplace(from, JoinPath(directory, plan.To));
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
    // Skip leaves the row without any status, yet returns true so a walk goes on.
    if (plan.Next == RenamePlan::Step::Skip)
        return true;
    const std::error_code error
        = plan.Next == RenamePlan::Step::Refuse ? plan.Error : RenameWithin(directory, plan);
    return WriteRenameOutcome(list, generation, row, error);
}

void ApplyNamesInPlace(FileList& list, const std::string& nameTemplate)
{
    const ListGeneration generation = list.Generation();
    // From the last row down to row 1; an empty list runs no step.
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry)
            return;
        // False means the row is gone or the list has moved on, so the whole walk ends.
        if (!RenameEntry(
                list, generation, row, FolderOfEntry(*entry, entry->Directory), nameTemplate))
            return;
    }
}

} // namespace talvik
