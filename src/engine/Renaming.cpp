#include "engine/Renaming.h"

#include "engine/FolderCopy.h"
#include "engine/NameTemplate.h"
#include "engine/PathText.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>

namespace talvik {

namespace {

// A name that can stand for one entry of a folder, and nothing else.
bool IsEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int RenameWithin(const std::string& directory, const std::string& from, const std::string& to)
{
    if (!IsEntryName(to) || !IsEntryName(from))
        return EINVAL;
    if (directory.empty() || directory.front() != '/')
        return ENOENT;
    return RenameNoReplace(JoinPath(directory, from), JoinPath(directory, to));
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
    const std::string newName = ComposeNewName(nameTemplate, entry->TranslatedName, entry->OldName);
    if (newName.empty())
        return true;
    const std::string suffix = entry->Extension.empty() ? std::string() : "." + entry->Extension;
    const int error = RenameWithin(directory, entry->OldName + suffix, newName + suffix);
    if (error == 0)
        return list.WriteStatus(generation, row, StatusRenamed, ColourBlack);
    return list.WriteStatus(generation, row, StatusFailedPrefix + std::to_string(error), ColourRed);
}

void ApplyNamesInPlace(FileList& list, const std::string& nameTemplate)
{
    const ListGeneration generation = list.Generation();
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry)
            return;
        if (!RenameEntry(
                list, generation, row, FolderOfEntry(*entry, entry->Directory), nameTemplate))
            return;
    }
}

void ApplyNamesToCopy(FileList& list, const std::string& sourceFolder,
    const std::string& chosenFolder, bool includeSubfolders, const std::string& nameTemplate)
{
    const ListGeneration generation = list.Generation();
    if (list.Count() == 0)
        return;
    const std::string source = TrimTrailingSlashes(sourceFolder);
    std::string destination;
    if (!source.empty()) {
        destination = JoinPath(TrimTrailingSlashes(chosenFolder), LastPathPart(source));
        // Failures show on the rows: their renames then fail on their own.
        CreateFolderPath(destination);
        CopyFolderTree(source, destination, includeSubfolders);
    }
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const auto entry = list.Read(generation, row);
        if (!entry)
            return;
        const std::string directory = source.empty()
            ? entry->Directory
            : ReplaceLeadingFolder(entry->Directory, source, destination);
        if (!RenameEntry(list, generation, row, FolderOfEntry(*entry, directory), nameTemplate))
            return;
    }
}

} // namespace talvik
