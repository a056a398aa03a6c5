// "另存为" (ApplyNamesToCopy, declared with the other apply steps in Renaming.h): the roots are
// copied into the chosen folder first, then the rows are renamed inside those copies only.
#include "engine/FolderCopy.h"
#include "engine/RenamePlan.h"
#include "engine/Renaming.h"
#include "engine/RootCopies.h"
#include "platform/FolderCreation.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"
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

// The folder inside the chosen one that renames happen in; rows of one folder follow each other,
// so it is opened once for all of them.
class CopyFolders {
public:
    explicit CopyFolders(int chosen)
        : Chosen(chosen)
    {
    }

    std::error_code Open(const std::string& relative, int& folder)
    {
        if (!Current.Valid() || relative != CurrentPath) {
            Current = FileDescriptor();
            if (const std::error_code error = OpenFolderBelow(Chosen, relative, Current))
                return error;
            CurrentPath = relative;
        }
        folder = Current.Get();
        return {};
    }

    // After a folder's rename the paths below it are no longer what they were.
    void Forget() { Current = FileDescriptor(); }

private:
    int Chosen;
    std::string CurrentPath;
    FileDescriptor Current;
};

// Where a row's entry is in the copy: its folder and its path, relative to the chosen folder.
struct PlaceInCopy {
    std::string Folder;
    std::string Entry;
};

// Where the row's entry is in its root's copy; nothing when its folder is not under the root (an
// edited row) or the entry would lie outside that root's copy.
std::optional<PlaceInCopy> PlaceOf(
    const FileEntry& entry, const RenamePlan& plan, const RootCopy& root)
{
    const std::optional<std::string> below = RelativePathUnder(entry.Directory, root.Path);
    if (!below)
        return std::nullopt;
    // The row's Directory inside the copy: a file's folder, a folder row's own path.
    const std::string directory = JoinRelativePath(root.Name, *below);
    PlaceInCopy place;
    place.Folder = entry.IsFolder ? RelativeFolderOf(directory) : directory;
    place.Entry = JoinRelativePath(place.Folder, plan.From);
    if (place.Entry != root.Name && !place.Entry.starts_with(root.Name + "/"))
        return std::nullopt;
    return place;
}

// The outcome of one row, or nothing for a row that is skipped without a mark.
std::optional<std::error_code> RenameInCopy(const FileEntry& entry, const std::string& nameTemplate,
    const RootCopy* root, const CopyRecord& record, CopyFolders& folders)
{
    if (root == nullptr)
        return SystemError(ENOENT);
    if (root->Refusal)
        return root->Refusal;
    const RenamePlan plan = PlanRename(entry, nameTemplate);
    const std::optional<PlaceInCopy> place = PlaceOf(entry, plan, *root);
    if (!place)
        return SystemError(ENOENT);
    // A file whose copy failed keeps that failure, even when something stale has its name.
    if (const std::error_code copied = record.OutcomeOf(place->Entry))
        return copied;
    switch (plan.Next) {
    case RenamePlan::Step::Skip:
        return std::nullopt;
    case RenamePlan::Step::Refuse:
        return plan.Error;
    case RenamePlan::Step::Keep:
    case RenamePlan::Step::Rename:
        break;
    }
    int folder = -1;
    if (const std::error_code error = folders.Open(place->Folder, folder))
        return error;
    if (plan.Next == RenamePlan::Step::Keep) {
        struct stat info { };
        if (fstatat(folder, plan.From.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return LastSystemError();
        return std::error_code();
    }
    const std::error_code error = RenameNoReplaceAt(folder, plan.From, plan.To);
    if (!error && entry.IsFolder)
        folders.Forget();
    return error;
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

CopyApplyResult ApplyNamesToCopy(FileList& list, const std::string& chosenFolder,
    bool includeSubfolders, const std::string& nameTemplate)
{
    const ListGeneration generation = list.Generation();
    const std::optional<std::vector<ListRoot>> roots = list.Roots(generation);
    if (!roots)
        return CopyApplyResult::ListReplaced;
    if (list.Count() == 0)
        return CopyApplyResult::NothingListed;

    FileDescriptor chosen;
    if (const std::error_code error = OpenChosenFolder(chosenFolder, chosen)) {
        return FailEveryRow(list, generation, error) ? CopyApplyResult::ChosenFolderFailed
                                                     : CopyApplyResult::ListReplaced;
    }
    const RootCopies copies(*roots);
    if (copies.AnyLandsOnASource(chosen.Get())) {
        return FailEveryRow(list, generation, SystemError(EINVAL))
            ? CopyApplyResult::DestinationIsSource
            : CopyApplyResult::ListReplaced;
    }
    CopyRecord record;
    copies.Copy(chosen.Get(), includeSubfolders, record);

    CopyFolders folders(chosen.Get());
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry)
            return CopyApplyResult::ListReplaced;
        const std::optional<std::error_code> outcome
            = RenameInCopy(*entry, nameTemplate, copies.RootOfRow(row), record, folders);
        if (outcome && !WriteRenameOutcome(list, generation, row, *outcome))
            return CopyApplyResult::ListReplaced;
    }
    return CopyApplyResult::Applied;
}

} // namespace talvik
