#include "engine/journal/UndoSteps_p.h"

#include "platform/EntryHandle.h"
#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace talvik {

namespace {

StepResult Failed(int error)
{
    return { StepOutcome::Failed, SystemError(error) };
}

StepResult Blocked(int error)
{
    return { StepOutcome::Blocked, SystemError(error) };
}

StepResult Done()
{
    return { StepOutcome::Done, {} };
}

// The device of the nearest folder above `path` that is there: when that is the journaled
// folder's device, the folder is gone from its disk; when it is not, its disk is not there.
std::uint64_t DeviceAbove(std::string path)
{
    while (path.size() > 1) {
        path = ParentFolderOf(path);
        struct stat status { };
        if (!path.empty() && lstat(path.c_str(), &status) == 0)
            return status.st_dev;
    }
    return 0;
}

// The latest moment a change stamped `stamp` may have come. A file system that stamps in whole
// seconds (ext4 with small inodes, FAT) cuts the time of the change down: a change made just
// after the journal was written would otherwise look older than it.
std::uint64_t LatestChange(std::uint64_t stamp)
{
    constexpr std::uint64_t Second = 1000000000;
    return stamp != 0 && stamp % Second == 0 ? stamp + 2 * Second - 1 : stamp;
}

// Failures of a rename back that the next undo may get past: the name is taken, the file system
// refuses for now.
bool RenameMayPass(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case EACCES:
    case EPERM:
    case EROFS:
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EBUSY:
    case EAGAIN:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENOMEDIUM:
        return true;
    default:
        return false;
    }
}

} // namespace

const OpenedFolder* UndoSteps::Folder(const JournalEntry& applied, StepFolders& folders, int& error)
{
    const OpenedFolder* folder = nullptr;
    if (const std::error_code opened = folders.Open(applied, folder)) {
        error = opened.value();
        return nullptr;
    }
    if (folder->Opening == ReadFor)
        return folder;
    ReadFor = folder->Opening;
    const auto [first, seenFirst] = FirstSeen.try_emplace(folder->Path, false);
    // Judged when the folder is first met, before this undo renamed anything in it.
    const std::uint64_t changed = LatestChange(folder->Info.Changed);
    if (seenFirst)
        first->second = changed == 0 || Applied.Written == 0 || changed > Applied.Written;
    ChangedSince = first->second;
    Unchanged = seenFirst && changed != 0 && Applied.Written != 0 && changed < Applied.Written
        && !Names.Read(folder->Descriptor.Get()) && Names.Self() == folder->Info.Identity.Inode;
    return folder;
}

bool UndoSteps::IsThere(const OpenedFolder& folder, const std::string& name,
    const JournalEntry& applied, bool& taken, int& error)
{
    const RenameIdentity& identity = *applied.Identity;
    if (Unchanged) {
        const std::optional<std::uint64_t> inode = Names.Find(name);
        taken = inode.has_value();
        return inode == identity.Entry.Inode
            && folder.Info.Identity.Device == identity.Entry.Device;
    }
    EntryInfo found;
    taken = !QueryEntryAt(folder.Descriptor.Get(), name, FinalLink::Refuse, found);
    if (!taken || found.Identity != identity.Entry)
        return false;
    if (!identity.EntryHandle.empty()) {
        std::string handle;
        return !ReadEntryHandle(folder.Descriptor.Get(), name, handle)
            && handle == identity.EntryHandle;
    }
    if (found.Birth != 0)
        return Applied.Begun == 0 || found.Birth <= Applied.Begun;
    // Nothing tells this entry from a newer one that was given its inode number: it is believed
    // only while nothing in its folder has changed since the journals were last written.
    if (!ChangedSince)
        return true;
    if (Untold.insert(folder.Path).second)
        Problems.push_back(folder.Path
            + ": 文件夹在重命名之后有改动, 而它的文件系统无法分辨编号相同的新条目, "
              "其中的条目不撤销 (116)");
    error = ESTALE;
    return false;
}

Whereabouts UndoSteps::Locate(const JournalEntry& applied, StepFolders& folders, int& error)
{
    error = ESTALE;
    if (!applied.Identity)
        return Whereabouts::Elsewhere;
    if (const std::error_code invalid = CheckPlanned(applied.Rename)) {
        error = invalid.value();
        return Whereabouts::Elsewhere;
    }
    const OpenedFolder* folder = Folder(applied, folders, error);
    if (folder == nullptr)
        return Whereabouts::Elsewhere;
    bool newNameTaken = false;
    bool oldNameTaken = false;
    int untold = 0;
    if (IsThere(*folder, applied.Rename.To, applied, newNameTaken, untold))
        return Whereabouts::UnderNewName;
    if (untold == 0 && IsThere(*folder, applied.Rename.From, applied, oldNameTaken, untold))
        return Whereabouts::UnderOldName;
    error = untold != 0 || newNameTaken ? ESTALE : ENOENT;
    return Whereabouts::Elsewhere;
}

StepResult UndoSteps::Classify(
    const JournalEntry& applied, const StepFolders& folders, int error) const
{
    switch (error) {
    case ESTALE: {
        // Another disk's folder at the path (the journaled one's disk is not mounted there) may
        // give way to the right one; a folder replaced on its own disk will not.
        const EntryInfo* found = folders.Found();
        const bool otherDisk = applied.Identity && found != nullptr
            && found->Identity != applied.Identity->Folder
            && found->Identity.Device != applied.Identity->Folder.Device;
        return otherDisk ? Blocked(error) : Failed(error);
    }
    case ENOENT:
    case ENOTDIR:
        if (folders.Found() == nullptr && applied.Identity
            && DeviceAbove(applied.Rename.Folder) != applied.Identity->Folder.Device)
            return Blocked(error);
        return Failed(error);
    case ELOOP:
    case EINVAL:
        return Failed(error);
    default:
        return RenameMayPass(error) ? Blocked(error) : Failed(error);
    }
}

StepResult UndoSteps::RenameBack(
    const JournalEntry& applied, StepFolders& folders, bool mayGoByName)
{
    if (const std::error_code invalid = CheckPlanned(applied.Rename))
        return Failed(invalid.value());
    int error = 0;
    const OpenedFolder* folder = nullptr;
    if (!applied.Identity) {
        if (!mayGoByName)
            return Failed(ESTALE);
        folder = Folder(applied, folders, error);
    } else {
        switch (Locate(applied, folders, error)) {
        case Whereabouts::UnderNewName:
            folder = Folder(applied, folders, error);
            break;
        case Whereabouts::UnderOldName:
            // Never done by the apply; or taken back by someone else since, which this undo did
            // not do.
            return Failed(ENOENT);
        case Whereabouts::Elsewhere:
            break;
        }
    }
    if (folder == nullptr)
        return Classify(applied, folders, error);
    const std::error_code renamed
        = RenameNoReplaceAt(folder->Descriptor.Get(), applied.Rename.To, applied.Rename.From);
    if (renamed)
        return RenameMayPass(renamed.value()) ? Blocked(renamed.value()) : Failed(renamed.value());
    if (Unchanged)
        Names.Rename(applied.Rename.To, applied.Rename.From);
    return Done();
}

StepResult UndoSteps::ExchangeBack(
    const JournalEntry& first, const JournalEntry& second, StepFolders& folders)
{
    int error = 0;
    const Whereabouts firstIs = Locate(first, folders, error);
    if (firstIs == Whereabouts::Elsewhere)
        return Classify(first, folders, error);
    const Whereabouts secondIs = Locate(second, folders, error);
    if (secondIs == Whereabouts::Elsewhere)
        return Classify(second, folders, error);
    if (firstIs != Whereabouts::UnderNewName || secondIs != Whereabouts::UnderNewName)
        return Failed(firstIs == secondIs ? ENOENT : ESTALE);
    const OpenedFolder* folder = Folder(first, folders, error);
    if (folder == nullptr)
        return Classify(first, folders, error);
    const std::error_code exchanged
        = ExchangeNamesAt(folder->Descriptor.Get(), first.Rename.To, first.Rename.From);
    if (exchanged)
        return RenameMayPass(exchanged.value()) ? Blocked(exchanged.value())
                                                : Failed(exchanged.value());
    if (Unchanged)
        Names.Exchange(first.Rename.To, first.Rename.From);
    return Done();
}

} // namespace talvik
