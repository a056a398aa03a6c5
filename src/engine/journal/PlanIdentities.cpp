#include "engine/journal/PlanIdentities_p.h"

#include "platform/EntryHandle.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderInodes.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>

namespace talvik {

namespace {

// From this many planned renames on, a folder's listing is read whole instead of looking up each
// entry: a look-up costs about as much as reading a dozen entries of a listing.
constexpr std::size_t ListedFrom = 16;

// One folder of the plan: where it is without a link, what it is, and its names as the plan's
// renames so far leave them.
struct PlanFolder {
    std::string Path;
    std::optional<EntryIdentity> Identity;
    FolderInodes Names;
    bool ReadWhole = false;
    // Where the file system keeps no birth times: the folder's handle, and each entry's by its
    // inode, taken where the plan first meets the entry.
    bool TakesHandles = false;
    std::string Handle;
    std::unordered_map<std::uint64_t, std::string> EntryHandles;
};

// The folders of the plan, each looked up once; the last one stays open, since a plan renames
// the entries of one folder one after the other.
class PlanFolders {
public:
    explicit PlanFolders(const std::vector<JournalEntry>& plan)
    {
        // Renames of one folder come one after the other: a run is counted at once.
        for (std::size_t at = 0; at < plan.size();) {
            std::size_t end = at + 1;
            while (end < plan.size() && plan[end].Rename.Folder == plan[at].Rename.Folder)
                ++end;
            Planned[plan[at].Rename.Folder] += end - at;
            at = end;
        }
    }

    PlanFolder& Find(const std::string& path)
    {
        if (Last != nullptr && OpenPath == path)
            return *Last;
        auto [known, added] = Found.try_emplace(path);
        if (added) {
            known->second = std::make_unique<PlanFolder>();
            Look(path, *known->second);
        } else {
            Reopen(path, *known->second);
        }
        Last = known->second.get();
        return *Last;
    }

    // The folder Find gave last, open; invalid when it could not be opened.
    int Open() const { return Current.Get(); }

private:
    void Look(const std::string& path, PlanFolder& folder)
    {
        folder.Path = path;
        char resolved[PATH_MAX];
        if (!path.empty() && path.front() == '/' && realpath(path.c_str(), resolved) != nullptr)
            folder.Path = resolved;
        Reopen(path, folder);
        if (!folder.Identity || Planned[path] < ListedFrom)
            return;
        folder.ReadWhole
            = !folder.Names.Read(Current.Get()) && folder.Names.Self() == folder.Identity->Inode;
        if (!folder.ReadWhole)
            folder.Names = FolderInodes();
    }

    void Reopen(const std::string& path, PlanFolder& folder)
    {
        Current = FileDescriptor();
        OpenPath = path;
        EntryInfo info;
        if (!OpenFolderWithoutLinks(folder.Path, Current) && !QueryOpenEntry(Current.Get(), info)) {
            folder.Identity = info.Identity;
            folder.TakesHandles
                = info.Birth == 0 && !ReadEntryHandle(Current.Get(), {}, folder.Handle);
        } else {
            Current = FileDescriptor();
        }
    }

    std::unordered_map<std::string, std::size_t> Planned;
    std::unordered_map<std::string, std::unique_ptr<PlanFolder>> Found;
    PlanFolder* Last = nullptr;
    std::string OpenPath;
    FileDescriptor Current;
};

// The inode now under `name` in the folder, as the plan so far leaves it; 0 for none.
std::uint64_t InodeUnder(PlanFolder& folder, int open, const std::string& name)
{
    if (folder.ReadWhole || folder.Names.Knows(name))
        return folder.Names.Find(name).value_or(0);
    EntryInfo found;
    const bool there = open >= 0 && !QueryEntryAt(open, name, FinalLink::Refuse, found)
        && found.Identity.Device == folder.Identity->Device;
    folder.Names.Learn(name, there ? found.Identity.Inode : 0);
    return there ? found.Identity.Inode : 0;
}

// The handle of the entry with `inode`, now under `name`: read from the disk where the plan first
// meets it, when its name is still its own.
const std::string& HandleOf(
    PlanFolder& folder, int open, const std::string& name, std::uint64_t inode)
{
    auto [known, added] = folder.EntryHandles.try_emplace(inode);
    if (added && open >= 0 && ReadEntryHandle(open, name, known->second))
        known->second.clear();
    return known->second;
}

} // namespace

std::vector<JournalEntry> IdentifyPlan(std::vector<JournalEntry> plan)
{
    PlanFolders folders(plan);
    for (std::size_t position = 0; position < plan.size(); ++position) {
        JournalEntry& entry = plan[position];
        entry.Id = position;
        entry.Identity.reset();
        PlanFolder& folder = folders.Find(entry.Rename.Folder);
        if (entry.Rename.Folder != folder.Path)
            entry.Rename.Folder = folder.Path;
        const bool exchangedNext
            = position + 1 < plan.size() && plan[position + 1].ExchangedWithPrevious;
        if (folder.Identity && IsEntryName(entry.Rename.From) && IsEntryName(entry.Rename.To)) {
            if (const std::uint64_t inode = InodeUnder(folder, folders.Open(), entry.Rename.From)) {
                entry.Identity = RenameIdentity { *folder.Identity,
                    { folder.Identity->Device, inode }, folder.Handle, {} };
                if (folder.TakesHandles)
                    entry.Identity->EntryHandle
                        = HandleOf(folder, folders.Open(), entry.Rename.From, inode);
            }
            // What the rename, once done, leaves for the renames after it; the two entries of an
            // exchange are looked up before either moves.
            if (entry.ExchangedWithPrevious) {
                folder.Names.Exchange(entry.Rename.To, entry.Rename.From);
            } else if (!exchangedNext) {
                InodeUnder(folder, folders.Open(), entry.Rename.To);
                folder.Names.Rename(entry.Rename.From, entry.Rename.To);
            }
        }
    }
    return plan;
}

} // namespace talvik
