#include "engine/journal/PlanIdentities.h"

#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace talvik {

namespace {

// One folder of the plan as the disk shows it.
struct FolderFound {
    std::string Path; // reached without a link
    std::optional<EntryInfo> Info;
};

// The folders of the plan, each looked up once; the last one stays open, since a plan renames
// the entries of one folder one after the other.
class PlanFolders {
public:
    const FolderFound& Find(const std::string& path)
    {
        const auto known = Found.find(path);
        if (known != Found.end()) {
            if (OpenPath != path)
                Reopen(path, known->second);
            return known->second;
        }
        FolderFound found { path, std::nullopt };
        char resolved[PATH_MAX];
        if (!path.empty() && path.front() == '/' && realpath(path.c_str(), resolved) != nullptr)
            found.Path = resolved;
        Reopen(path, found);
        return Found.emplace(path, std::move(found)).first->second;
    }

    // The folder Find gave last, open; invalid when it could not be opened.
    int Open() const { return Current.Get(); }

private:
    void Reopen(const std::string& path, FolderFound& found)
    {
        Current = FileDescriptor();
        OpenPath = path;
        EntryInfo folder;
        if (!OpenFolderWithoutLinks(found.Path, Current) && !QueryOpenEntry(Current.Get(), folder))
            found.Info = folder;
        else
            Current = FileDescriptor();
    }

    std::unordered_map<std::string, FolderFound> Found;
    std::string OpenPath;
    FileDescriptor Current;
};

// A name in a folder, the folder known by its identity. The name is one of the plan's own, which
// outlive the map.
struct NameInFolder {
    EntryIdentity Folder;
    std::string_view Name;
    bool operator==(const NameInFolder&) const = default;
};

struct NameInFolderHash {
    std::size_t operator()(const NameInFolder& key) const
    {
        return std::hash<std::string_view> {}(key.Name)
            ^ ((key.Folder.Inode + (key.Folder.Device << 32)) * 0x9E3779B97F4A7C15ull);
    }
};

} // namespace

std::vector<JournalEntry> IdentifyPlan(const std::vector<PlannedRename>& plan)
{
    PlanFolders folders;
    // What the steps so far have made of a name in a folder: the entry now under it, or none.
    std::unordered_map<NameInFolder, std::optional<EntryInfo>, NameInFolderHash> renamed;
    renamed.reserve(2 * plan.size());
    std::vector<JournalEntry> entries;
    // Reserved whole, so the names the map points into never move.
    entries.reserve(plan.size());
    for (std::size_t position = 0; position < plan.size(); ++position) {
        JournalEntry& entry = entries.emplace_back(JournalEntry { position, plan[position], {} });
        const FolderFound& folder = folders.Find(entry.Rename.Folder);
        entry.Rename.Folder = folder.Path;
        if (!folder.Info || !IsEntryName(entry.Rename.From))
            continue;
        const EntryIdentity folderIdentity = folder.Info->Identity;
        std::optional<EntryInfo> moved;
        const NameInFolder from { folderIdentity, entry.Rename.From };
        if (const auto earlier = renamed.find(from); earlier != renamed.end()) {
            moved = earlier->second;
        } else if (EntryInfo found; folders.Open() >= 0
                   && !QueryEntryAt(folders.Open(), entry.Rename.From, FinalLink::Refuse, found)) {
            moved = found;
        }
        if (!moved)
            continue;
        entry.Identity
            = RenameIdentity { folderIdentity, folder.Info->Birth, moved->Identity, moved->Birth };
        renamed.insert_or_assign(from, std::nullopt);
        renamed.insert_or_assign(NameInFolder { folderIdentity, entry.Rename.To }, moved);
    }
    return entries;
}

} // namespace talvik
