#include "engine/store/Collection.h"

#include "engine/store/NameSplit_p.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"

namespace talvik {

namespace {

// Gathers rows and hands them to the list a block at a time, so that a walk of a million
// entries takes the lock and notifies the front a few hundred times, not a million. Once the list
// has moved on to another generation, it takes no more rows.
class RowBlock {
public:
    RowBlock(FileList& list, ListGeneration generation)
        : List(list)
        , Generation(generation)
    {
    }
    ~RowBlock() { Flush(); }

    void Add(std::string directory, std::string oldName, std::string extension, bool isFolder)
    {
        Rows.push_back(
            { std::move(directory), std::move(oldName), std::move(extension), isFolder });
        if (Rows.size() >= BlockSize)
            Flush();
    }

    void Flush()
    {
        if (!Rows.empty() && !List.AppendRows(Generation, Rows))
            Refused = true;
        Rows.clear();
    }

    // True once the list has moved on to another generation: nothing more will be taken.
    bool ListMovedOn() const { return Refused; }

private:
    static constexpr std::size_t BlockSize = 4096;
    FileList& List;
    ListGeneration Generation;
    std::vector<NewRow> Rows;
    bool Refused = false;
};

bool Listable(const FolderEntry& entry)
{
    return !IsHiddenName(entry.Name) && entry.Kind != EntryKind::Special;
}

} // namespace

void CollectFolder(FileList& list, ListGeneration generation, const std::string& path,
    bool includeSubfolders, bool includeFolderRows)
{
    RowBlock rows(list, generation);
    // Folders still to visit, the next one last. An explicit stack, so that a deep tree cannot
    // exhaust the call stack.
    std::vector<std::string> pending { TrimTrailingSlashes(path) };
    std::vector<FolderEntry> entries;
    std::vector<std::string> subfolders;
    bool top = true;
    while (!pending.empty()) {
        // A list cleared or replaced meanwhile takes no more rows: the walk ends here instead of
        // going on through a tree whose rows nobody wants.
        if (rows.ListMovedOn() || list.Generation() != generation)
            return;
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        if (includeFolderRows)
            rows.Add(folder, folder == "/" ? std::string() : LastPathPart(folder), {}, true);
        const FinalLink finalLink = top ? FinalLink::Follow : FinalLink::Refuse;
        top = false;
        if (ListFolder(folder, finalLink, entries) && entries.empty())
            continue;
        subfolders.clear();
        for (const FolderEntry& entry : entries) {
            if (!Listable(entry))
                continue;
            if (entry.Kind == EntryKind::Folder) {
                if (includeSubfolders)
                    subfolders.push_back(JoinPath(folder, entry.Name));
                continue;
            }
            SplitName name = SplitFileName(entry.Name);
            rows.Add(folder, std::move(name.OldName), std::move(name.Extension), false);
            if (rows.ListMovedOn())
                return;
        }
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder)
            pending.push_back(std::move(*subfolder));
    }
}

std::size_t AddEntryRow(FileList& list, ListGeneration generation, const std::string& directory,
    const std::string& oldName, const std::string& extension, bool isFolder)
{
    const NewRow row { directory, oldName, extension, isFolder };
    if (!list.AppendRows(generation, std::span(&row, 1)))
        return 0;
    return list.Count();
}

namespace {

// Walks each path as a root of the list generation, in turn.
void WalkRoots(FileList& list, ListGeneration generation, const std::vector<std::string>& paths,
    bool includeSubfolders, bool includeFolderRows)
{
    for (const std::string& path : paths) {
        // Another list replaced this one meanwhile: its rows are no longer ours to add.
        if (!list.AddRoot(generation, TrimTrailingSlashes(path)))
            return;
        CollectFolder(list, generation, path, includeSubfolders, includeFolderRows);
    }
}

} // namespace

ListWalk BeginImportDroppedPaths(
    FileList& list, std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows)
{
    const ListGeneration generation = list.Clear();
    return [&list, generation, paths = std::move(paths), includeSubfolders, includeFolderRows] {
        WalkRoots(list, generation, paths, includeSubfolders, includeFolderRows);
    };
}

ListWalk BeginChooseSourceFolder(
    FileList& list, const std::string& path, bool includeSubfolders, bool includeFolderRows)
{
    if (path.empty())
        return [] {};
    return BeginImportDroppedPaths(list, { path }, includeSubfolders, includeFolderRows);
}

void ChooseSourceFolder(
    FileList& list, const std::string& path, bool includeSubfolders, bool includeFolderRows)
{
    BeginChooseSourceFolder(list, path, includeSubfolders, includeFolderRows)();
}

void ImportDroppedPaths(FileList& list, const std::vector<std::string>& paths,
    bool includeSubfolders, bool includeFolderRows)
{
    BeginImportDroppedPaths(list, paths, includeSubfolders, includeFolderRows)();
}

void ClearList(FileList& list)
{
    list.Clear();
}

} // namespace talvik
