#pragma once

#include "engine/store/FileList.h"

#include <functional>
#include <string>
#include <vector>

namespace talvik {

// Filling the file list from folders. The front passes what the user chose: the folder, the
// dropped paths and the states of "子目录" (include subfolders) and "目录名" (rows for folders).
// The row count for the status bar comes with the list's change notices.

// Walks one folder, depth first and pre-order, appending to the list of `generation`: the
// folder's own row (with includeFolderRows), its files, then each subfolder with everything below
// it. Hidden entries (a name that begins with ".") and special ones (pipes, sockets, devices) get
// no row and are not entered; links get a row of their own and are never followed. The folder
// itself is entered even when `path` leads to it through a link. A folder that cannot be listed
// adds nothing from its contents. Rows are appended in blocks, one change notice per block.
void CollectFolder(FileList& list, ListGeneration generation, const std::string& path,
    bool includeSubfolders, bool includeFolderRows);

// Appends one row and returns the new row count (0 when the list has moved on to another
// generation).
[[nodiscard]] std::size_t AddEntryRow(FileList& list, ListGeneration generation,
    const std::string& directory, const std::string& oldName, const std::string& extension,
    bool isFolder);

// The walk of a collection, to run on any thread while the list lives. It fills the list
// generation made when the collection began and stops once the list has moved on.
using ListWalk = std::function<void()>;

// The folder button: an empty path (a cancelled picker) leaves the list as it is; any other path
// replaces the list by that folder's rows, the folder being the list's one root.
void ChooseSourceFolder(
    FileList& list, const std::string& path, bool includeSubfolders, bool includeFolderRows);

// The same in two steps: empties the list at once and gives the walk that fills it, so a window
// can walk on a thread of its own while its list is already the new one.
[[nodiscard]] ListWalk BeginChooseSourceFolder(
    FileList& list, const std::string& path, bool includeSubfolders, bool includeFolderRows);

// A drop: the list is replaced by the rows of every path in turn, each walked as a folder and
// each a root of the list.
void ImportDroppedPaths(FileList& list, const std::vector<std::string>& paths,
    bool includeSubfolders, bool includeFolderRows);

// The same in two steps, as BeginChooseSourceFolder.
[[nodiscard]] ListWalk BeginImportDroppedPaths(
    FileList& list, std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows);

// "清空": empties the list.
void ClearList(FileList& list);

} // namespace talvik
