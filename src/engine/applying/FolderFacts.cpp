/*
 * Builds, once per list, the name facts that the name checks consult row by row: for each folder a
 * row is renamed in, the keys of the names it holds and the naming its file system uses.
 * ForRenameInPlace collects the folders the rows are renamed in and lists each one. ForCopyInto
 * maps the rows to folders inside the chosen folder, then merges what each such folder holds
 * already with what the copy will make there. A folder's keys and made names are appended to one
 * string, Texts, and found through a NameIndex by hash, then confirmed against the stored key.
 * Paths maps a folder's path to its position in Folders, which is the number every query takes.
 */
#include "engine/applying/FolderFacts.h"

#include "engine/applying/CopyPlace_p.h"
#include "engine/applying/NameFold_p.h"
#include "engine/applying/RenamePlan.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <map>
#include <unordered_set>

namespace talvik {

namespace {

// Marks a Made offset that is unset: the copy makes nothing under that key.
constexpr std::uint32_t NoText = UINT32_MAX;

// The folder's entries and naming; an empty listing and the default naming where it cannot be
// read, so that what can still be checked is.
void LookAtFolder(int folder, std::vector<FolderEntry>& entries, FolderNaming& naming)
{
    // Only looked up by name: the order the file system gives is as good as any.
    static_cast<void>(ListOpenFolder(folder, entries, ListOrder::AsRead));
    // Neither failure stops the other query.
    static_cast<void>(QueryFolderNaming(folder, entries, naming));
}

// How names are made in `path`, or where it does not exist yet, in the nearest folder above it
// that does: a new folder lies on the same file system and inherits a casefold flag.
FolderNaming NamingNear(std::string path)
{
    // Stays the default naming when no folder on the way up opens.
    FolderNaming naming;
    std::vector<FolderEntry> entries;
    // Walks up one folder per turn. For example, with "/mnt/usb/new/sub" missing and only
    // "/mnt/usb" present, the first two tries fail and the naming of "/mnt/usb" is returned.
    for (;;) {
        FileDescriptor folder;
        if (!OpenFolder(path, FinalLink::Follow, folder)) {
            LookAtFolder(folder.Get(), entries, naming);
            return naming;
        }
        const std::string above = FolderOfPath(path);
        // A parent that is the path itself or "." ends the walk with the default naming, so a path
        // none of whose folders open still returns.
        if (above == path || above == ".")
            return naming;
        path = above;
    }
}

} // namespace

// One name a folder holds or will hold, filed under its key; both texts live in the folder's
// Texts.
struct FolderFacts::KnownName {
    std::uint32_t Key = 0; // offset of its key in the folder's Texts
    std::uint32_t KeyLength = 0;
    std::uint32_t Made = NoText; // "另存为": offset of the name the copy makes under this key
    std::uint32_t MadeLength = 0;
    bool WasThere = false; // in the folder before the apply
    bool IsFolder = false; // there before as a folder, which the copy of a folder uses as found
};

// One gathered folder. Texts holds the keys of Names and the names the copy makes, each addressed
// by offset and length, and Index finds a name's number by its key's hash. Blocked is set only by
// GatherCopyFolder.
struct FolderFacts::Folder {
    std::string Path;
    FolderNaming Naming;
    bool Blocked = false;
    std::string Texts;
    std::vector<KnownName> Names;
    NameIndex Index;

    std::string_view Text(std::uint32_t offset, std::uint32_t length) const
    {
        return std::string_view(Texts).substr(offset, length);
    }
};

// Present only for "另存为"; IntoCopy tests it, and SiteOf takes its copy branch because of it.
struct FolderFacts::CopyTarget {
    std::string ChosenPath;
    RootCopies Roots;
};

FolderFacts::FolderFacts() = default;
FolderFacts::~FolderFacts() = default;
FolderFacts::FolderFacts(FolderFacts&&) noexcept = default;
FolderFacts& FolderFacts::operator=(FolderFacts&&) noexcept = default;

FolderFacts FolderFacts::ForRenameInPlace(const FileList& list, ListGeneration generation)
{
    FolderFacts facts;
    // Stamped so that callers can tell facts gathered for an older list.
    facts.GatheredFor = generation;
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    const std::size_t count = list.Count();
    for (std::size_t row = 1; row <= count; ++row) {
        const std::optional<FileEntry> entry = list.Read(generation, row);
        // A row that cannot be read at this generation means the list has moved on: empty facts.
        if (!entry)
            return FolderFacts();
        // Copy is still null here, so SiteOf takes the in-place branch and the empty name is not
        // used.
        RenameSite site = facts.SiteOf(*entry, {});
        // Rows of one folder follow each other.
        if (site.Refusal || (!folders.empty() && folders.back() == site.Path))
            continue;
        // The set catches a folder whose rows come back after another folder's, so each path is
        // listed once, in the order it first appears.
        if (seen.insert(site.Path).second)
            folders.push_back(std::move(site.Path));
    }
    std::vector<FolderEntry> entries;
    for (const std::string& path : folders) {
        FolderNaming naming;
        entries.clear();
        FileDescriptor folder;
        // A folder that does not open is still known, as empty and with the default naming.
        if (!OpenFolder(path, FinalLink::Follow, folder))
            LookAtFolder(folder.Get(), entries, naming);
        facts.Know(path, naming, entries);
    }
    return facts;
}

FolderFacts FolderFacts::ForCopyInto(const FileList& list, ListGeneration generation,
    const std::string& chosenFolder, bool includeSubfolders)
{
    const std::optional<std::vector<ListRoot>> roots = list.Roots(generation);
    if (!roots)
        return FolderFacts();
    FolderFacts facts;
    facts.GatheredFor = generation;
    facts.Copy = std::make_unique<CopyTarget>(
        CopyTarget { TrimTrailingSlashes(chosenFolder), RootCopies(*roots) });
    const std::string& chosenPath = facts.Copy->ChosenPath;

    // The copies' folders that rows are renamed in, by their path below the chosen folder.
    std::map<std::string, const RootCopy*> folders;
    const std::size_t count = list.Count();
    for (std::size_t row = 1; row <= count; ++row) {
        const std::optional<FileEntry> entry = list.Read(generation, row);
        if (!entry)
            return FolderFacts();
        // A row with no root, or a refused root, adds no folder; SiteOf refuses it later.
        const RootCopy* root = facts.Copy->Roots.RootOfRow(row);
        if (root == nullptr || root->Refusal)
            continue;
        if (const std::optional<PlaceInCopy> place = PlaceOf(*entry, EntryNameOf(*entry), *root))
            folders.emplace(place->Folder, root);
    }
    FileDescriptor chosen;
    // False when no folder was chosen or it does not open; each copy's folder is then taken as
    // holding nothing yet.
    const bool chosenThere
        = !chosenPath.empty() && !OpenFolder(chosenPath, FinalLink::Follow, chosen);
    // A chosen folder that does not exist yet takes the naming of its nearest existing ancestor.
    const FolderNaming chosenNaming = chosenPath.empty() ? FolderNaming() : NamingNear(chosenPath);
    for (const auto& [relative, root] : folders)
        facts.GatherCopyFolder(
            relative, root, chosenThere ? chosen.Get() : -1, chosenNaming, includeSubfolders);
    return facts;
}

void FolderFacts::GatherCopyFolder(const std::string& relative, const RootCopy* root, int chosen,
    const FolderNaming& chosenNaming, bool includeSubfolders)
{
    const std::string& chosenPath = Copy->ChosenPath;
    // Starts from the chosen folder's naming; a copy's folder that exists replaces it with its
    // own.
    FolderNaming naming = chosenNaming;
    std::vector<FolderEntry> there;
    bool blocked = false;
    // Any error other than ENOTDIR or ELOOP, ENOENT among them, leaves the folder unblocked and
    // empty.
    if (chosen >= 0) {
        FileDescriptor folder;
        const std::error_code error = OpenFolderBelow(chosen, relative, folder);
        if (!error)
            LookAtFolder(folder.Get(), there, naming);
        // The copy never follows a link nor enters what is not a folder.
        blocked = error.value() == ENOTDIR || error.value() == ELOOP;
    }

    // What the copy makes here: the roots themselves in the chosen folder, else what the source
    // folder holds.
    std::vector<FolderEntry> copied;
    // The empty relative path stands for the chosen folder itself.
    if (relative.empty()) {
        for (const RootCopy& each : Copy->Roots.Each()) {
            if (!each.Refusal)
                copied.push_back({ each.Name,
                    each.Source.Kind == EntryKind::Folder ? EntryKind::Folder : EntryKind::File });
        }
    } else {
        // Strips the root's name and its slash. For example, relative "photos/2020" under root
        // "photos" gives "2020", listed below the root's Path; relative "photos" lists the root's
        // Path itself.
        const std::string below
            = relative == root->Name ? std::string() : relative.substr(root->Name.size() + 1);
        // A source folder that cannot be listed adds nothing that the copy makes.
        static_cast<void>(ListFolder(
            below.empty() ? root->Path : JoinPath(root->Path, below), FinalLink::Follow, copied));
    }

    Folder& folder
        = AddFolder(relative.empty() ? chosenPath : JoinPath(chosenPath, relative), naming);
    folder.Blocked = blocked;
    bool added = false;
    // The names already there are filed first, so a copied name that meets one of them finds it
    // with added false.
    for (const FolderEntry& entry : there) {
        KnownName& known = folder.Names[AddName(folder, entry.Name, added)];
        known.WasThere = true;
        known.IsFolder = entry.Kind == EntryKind::Folder;
    }
    for (const FolderEntry& entry : copied) {
        const bool isFolder = entry.Kind == EntryKind::Folder;
        // Specials are never counted. Below the top, subfolders are left out without
        // includeSubfolders, but a root that is a folder always counts.
        if (entry.Kind == EntryKind::Special
            || (isFolder && !relative.empty() && !includeSubfolders))
            continue;
        const std::uint32_t number = AddName(folder, entry.Name, added);
        KnownName& known = folder.Names[number];
        // A folder already there is used as found; any other entry in the way stops the copy.
        if (!added && !(known.IsFolder && isFolder && known.Made == NoText))
            continue;
        // Made records the name as copied, not its key, so CopyFails can compare the exact text.
        known.Made = static_cast<std::uint32_t>(folder.Texts.size());
        known.MadeLength = static_cast<std::uint32_t>(entry.Name.size());
        folder.Texts.append(entry.Name);
    }
}

void FolderFacts::Know(
    const std::string& folder, const FolderNaming& naming, const std::vector<FolderEntry>& entries)
{
    if (Paths.contains(folder))
        return;
    Folder& known = AddFolder(folder, naming);
    // Sizes the index for the folder's entries before they are filed.
    known.Index.Reset(entries.size());
    bool added = false;
    for (const FolderEntry& entry : entries) {
        KnownName& name = known.Names[AddName(known, entry.Name, added)];
        name.WasThere = true;
        name.IsFolder = entry.Kind == EntryKind::Folder;
    }
}

RenameSite FolderFacts::SiteOf(const FileEntry& entry, const std::string& name) const
{
    RenameSite site;
    if (!Copy) {
        // A folder row is renamed in the parent of its Directory, a file row in its Directory.
        std::string folder = entry.IsFolder ? ParentFolderOf(entry.Directory) : entry.Directory;
        // A folder that is no absolute path is never taken relative to the working folder.
        if (folder.empty() || folder.front() != '/') {
            site.Refusal = SystemError(ENOENT);
            return site;
        }
        site.Folder = FolderIndex(folder);
        site.Path = std::move(folder);
        return site;
    }
    // Rows are matched to roots by number, which only holds for the list generation the facts were
    // gathered for.
    const RootCopy* root = Copy->Roots.RootOfRow(entry.Number);
    if (root == nullptr || root->Refusal) {
        // No root gives ENOENT; otherwise the root's own refusal is passed on.
        site.Refusal = root == nullptr ? SystemError(ENOENT) : root->Refusal;
        return site;
    }
    const std::optional<PlaceInCopy> place = PlaceOf(entry, name, *root);
    if (!place) {
        site.Refusal = SystemError(ENOENT);
        return site;
    }
    site.Path
        = place->Folder.empty() ? Copy->ChosenPath : JoinPath(Copy->ChosenPath, place->Folder);
    site.Folder = FolderIndex(site.Path);
    return site;
}

std::uint32_t FolderFacts::FolderIndex(std::string_view folder) const
{
    // The transparent hash lets a string_view be looked up without building a string.
    const auto found = Paths.find(folder);
    return found == Paths.end() ? Unknown : found->second;
}

std::size_t FolderFacts::FolderCount() const
{
    return Folders.size();
}

std::vector<std::string> FolderFacts::FolderPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(Paths.size());
    for (const auto& [path, index] : Paths)
        paths.push_back(path);
    return paths;
}

const FolderNaming& FolderFacts::NamingOf(std::uint32_t folder) const
{
    // Any folder number that was not gathered gets this one default naming.
    static const FolderNaming unknown;
    return folder < Folders.size() ? Folders[folder].Naming : unknown;
}

void FolderFacts::KeyOf(std::uint32_t folder, std::string_view name, std::string& key) const
{
    if (NamingOf(folder).Case == NameCase::Folded)
        FoldName(name, key);
    else
        key.assign(name);
}

std::string FolderFacts::KeyOf(std::uint32_t folder, std::string_view name) const
{
    std::string key;
    KeyOf(folder, name, key);
    return key;
}

bool FolderFacts::Holds(std::uint32_t folder, std::string_view key, NameHash hash) const
{
    // A folder number out of range holds nothing.
    return folder < Folders.size() && FindName(Folders[folder], key, hash) != NameIndex::None;
}

bool FolderFacts::Holds(std::uint32_t folder, std::string_view name) const
{
    const std::string key = KeyOf(folder, name);
    return Holds(folder, key, HashName(key));
}

bool FolderFacts::CopyFails(std::uint32_t folder, std::string_view name) const
{
    if (folder >= Folders.size())
        return false;
    const Folder& known = Folders[folder];
    const std::string key = KeyOf(folder, name);
    const std::uint32_t number = FindName(known, key, HashName(key));
    // A name the source folder no longer holds is not copied at all, which the apply finds.
    if (number == NameIndex::None)
        return false;
    const KnownName& found = known.Names[number];
    // Fails when nothing is made under the key, or when the name made there is spelled
    // differently, as another case is on a folding file system.
    return found.Made == NoText || known.Text(found.Made, found.MadeLength) != name;
}

bool FolderFacts::Blocked(std::uint32_t folder) const
{
    return folder < Folders.size() && Folders[folder].Blocked;
}

FolderFacts::Folder& FolderFacts::AddFolder(const std::string& path, const FolderNaming& naming)
{
    // The folder's number is its position in Folders, taken before it is appended.
    Paths.emplace(path, static_cast<std::uint32_t>(Folders.size()));
    Folder& folder = Folders.emplace_back();
    folder.Path = path;
    folder.Naming = naming;
    return folder;
}

std::uint32_t FolderFacts::FindName(const Folder& folder, std::string_view key, NameHash hash) const
{
    // Hashes can collide, so each candidate's stored key is compared with `key`.
    return folder.Index.Find(hash, [&folder, key](std::uint32_t number) {
        const KnownName& name = folder.Names[number];
        return folder.Text(name.Key, name.KeyLength) == key;
    });
}

std::uint32_t FolderFacts::AddName(Folder& folder, std::string_view name, bool& added)
{
    std::string key;
    // The same key KeyOf gives, but taken from the folder itself instead of its number.
    if (folder.Naming.Case == NameCase::Folded)
        FoldName(name, key);
    else
        key.assign(name);
    const NameHash hash = HashName(key);
    const std::uint32_t found = FindName(folder, key, hash);
    added = found == NameIndex::None;
    if (!added)
        return found;
    const auto number = static_cast<std::uint32_t>(folder.Names.size());
    KnownName& known = folder.Names.emplace_back();
    known.Key = static_cast<std::uint32_t>(folder.Texts.size());
    known.KeyLength = static_cast<std::uint32_t>(key.size());
    folder.Texts.append(key);
    // The lambda never matches: FindName has just found no entry with this key, so it is filed
    // without a second comparison.
    static_cast<void>(folder.Index.Insert(hash, number, [](std::uint32_t) { return false; }));
    return number;
}

} // namespace talvik
