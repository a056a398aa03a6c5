#pragma once

#include "engine/applying/RootCopies.h"
#include "engine/store/FileList.h"
#include "platform/FolderListing.h"
#include "platform/FolderNaming.h"
#include "platform/NameIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace talvik {

// Where one row's entry is renamed, as the apply will do it.
struct RenameSite {
    std::uint32_t Folder
        = UINT32_MAX; // FolderFacts' number of the folder; Unknown when not gathered
    std::string Path; // the folder's absolute path (for "另存为" inside the chosen folder)
    std::error_code Refusal; // why the apply will not rename the row's entry; Path is then empty
};

// What is known about the folders an apply renames in, gathered once per list so that checking
// every row's new name asks the file system nothing: the names each folder holds (hidden ones
// too), whether its file system folds case, and how long a name may be there. For "另存为" the
// folders are those of the copies inside the chosen folder, holding both what the copy will put
// there and what is there already. Reading them is safe from any thread; gathering them writes
// nothing anywhere.
class FolderFacts {
public:
    static constexpr std::uint32_t Unknown = UINT32_MAX;

    // Knows no folder yet: every folder is taken as empty and exact, for renames in place.
    FolderFacts();
    ~FolderFacts();
    FolderFacts(FolderFacts&&) noexcept;
    FolderFacts& operator=(FolderFacts&&) noexcept;

    // "重命名": lists every folder a row's entry is renamed in (a file's folder, a folder row's
    // parent). Empty facts when the list has moved on from `generation`.
    static FolderFacts ForRenameInPlace(const FileList& list, ListGeneration generation);

    // "另存为" into `chosenFolder`: each root's copy lands as <chosen>/<root name>; a copy's
    // folder holds what its source folder holds (files and links, with includeSubfolders the
    // folders too, hidden ones as well), and what the chosen folder holds there already.
    static FolderFacts ForCopyInto(const FileList& list, ListGeneration generation,
        const std::string& chosenFolder, bool includeSubfolders);

    // Adds a folder whose entries and naming are known already. A folder told twice keeps the
    // first facts.
    void Know(const std::string& folder, const FolderNaming& naming,
        const std::vector<FolderEntry>& entries);

    bool IntoCopy() const { return Copy != nullptr; }
    // The list the facts of "另存为" were gathered for; rows are matched to roots by number.
    ListGeneration Generation() const { return GatheredFor; }

    // Where the row's entry, named `name` in its folder, is renamed.
    RenameSite SiteOf(const FileEntry& entry, const std::string& name) const;

    std::uint32_t FolderIndex(std::string_view folder) const;
    std::size_t FolderCount() const;
    // The paths of the folders gathered, in no order.
    std::vector<std::string> FolderPaths() const;
    // A folder that was not gathered is exact and allows 255 bytes.
    const FolderNaming& NamingOf(std::uint32_t folder) const;

    // The form in which the folder compares `name`: the name itself, or its folded form.
    void KeyOf(std::uint32_t folder, std::string_view name, std::string& key) const;
    std::string KeyOf(std::uint32_t folder, std::string_view name) const;

    // True when an entry whose key is `key` (hashed with HashName) is in the folder before
    // anything is renamed.
    bool Holds(std::uint32_t folder, std::string_view key, NameHash hash) const;
    bool Holds(std::uint32_t folder, std::string_view name) const;

    // "另存为": the copy of the entry `name` will not be made in this folder, because its place is
    // taken there already (an entry the user had there, or one of another case the copy makes
    // first on a file system that folds case).
    bool CopyFails(std::uint32_t folder, std::string_view name) const;
    // "另存为": the folder's copy cannot be made, because something that is not a folder has its
    // place or the place of a folder above it.
    bool Blocked(std::uint32_t folder) const;

private:
    struct KnownName;
    struct Folder;
    struct CopyTarget;
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view> {}(text);
        }
    };

    Folder& AddFolder(const std::string& path, const FolderNaming& naming);
    std::uint32_t FindName(const Folder& folder, std::string_view key, NameHash hash) const;
    // Files a name under its key unless one with that key is there: its number either way.
    std::uint32_t AddName(Folder& folder, std::string_view name, bool& added);
    void GatherCopyFolder(const std::string& relative, const RootCopy* root, int chosen,
        const FolderNaming& chosenNaming, bool includeSubfolders);

    std::vector<Folder> Folders;
    std::unordered_map<std::string, std::uint32_t, PathHash, std::equal_to<>> Paths;
    std::unique_ptr<CopyTarget> Copy;
    ListGeneration GatheredFor;
};

} // namespace talvik
