#include "engine/journal/UndoSteps.h"

#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>

namespace talvik {

namespace {

StepResult Failed(std::error_code error)
{
    return { StepOutcome::Failed, error };
}

StepResult Failed(int error)
{
    return Failed(SystemError(error));
}

// Stamps of 0 are not known, and prove nothing either way.
bool NoYoungerThan(std::uint64_t stamp, std::uint64_t reference)
{
    return stamp == 0 || reference == 0 || stamp <= reference;
}

} // namespace

std::error_code UndoSteps::OpenFolder(const std::string& path)
{
    if (Folder.Valid() && OpenPath == path)
        return {};
    Folder = FileDescriptor();
    Unchanged = false;
    OpenPath = path;
    if (const std::error_code error = OpenFolderWithoutLinks(path, Folder))
        return error;
    if (const std::error_code error = QueryOpenEntry(Folder.Get(), FolderInfo)) {
        Folder = FileDescriptor();
        return error;
    }
    Unchanged = FolderInfo.Modified != 0 && Applied.Written != 0
        && FolderInfo.Modified < Applied.Written && !Names.Read(Folder.Get())
        && Names.Self() == FolderInfo.Identity.Inode;
    return {};
}

bool UndoSteps::IsThere(const std::string& name, const EntryIdentity& identity, bool& taken) const
{
    if (Unchanged) {
        const std::optional<std::uint64_t> inode = Names.Find(name);
        taken = inode.has_value();
        return inode == identity.Inode && FolderInfo.Identity.Device == identity.Device;
    }
    EntryInfo found;
    taken = !QueryEntryAt(Folder.Get(), name, FinalLink::Refuse, found);
    return taken && found.Identity == identity && NoYoungerThan(found.Birth, Applied.Begun);
}

Whereabouts UndoSteps::Locate(const JournalEntry& applied, int& error)
{
    error = ESTALE;
    if (!applied.Identity)
        return Whereabouts::Elsewhere;
    if (const std::error_code invalid = CheckPlanned(applied.Rename)) {
        error = invalid.value();
        return Whereabouts::Elsewhere;
    }
    if (const std::error_code opened = OpenFolder(applied.Rename.Folder)) {
        error = opened.value();
        return Whereabouts::Elsewhere;
    }
    if (FolderInfo.Identity != applied.Identity->Folder
        || !NoYoungerThan(FolderInfo.Birth, Applied.Begun))
        return Whereabouts::Elsewhere;
    bool newNameTaken = false;
    bool oldNameTaken = false;
    if (IsThere(applied.Rename.To, applied.Identity->Entry, newNameTaken))
        return Whereabouts::UnderNewName;
    if (IsThere(applied.Rename.From, applied.Identity->Entry, oldNameTaken))
        return Whereabouts::UnderOldName;
    error = newNameTaken ? ESTALE : ENOENT;
    return Whereabouts::Elsewhere;
}

StepResult UndoSteps::RenameBack(const JournalEntry& applied, bool onlyIfApplied, bool mayGoByName)
{
    if (const std::error_code invalid = CheckPlanned(applied.Rename))
        return Failed(invalid);
    if (!applied.Identity) {
        if (!mayGoByName || onlyIfApplied)
            return Failed(ESTALE);
        if (const std::error_code opened = OpenFolder(applied.Rename.Folder))
            return Failed(opened);
        return Rename(applied);
    }
    int error = 0;
    switch (Locate(applied, error)) {
    case Whereabouts::UnderNewName:
        return Rename(applied);
    case Whereabouts::UnderOldName:
        // Never done by the apply; or taken back by someone else since, which this undo did not do.
        return onlyIfApplied ? StepResult { StepOutcome::Skipped, {} } : Failed(ENOENT);
    case Whereabouts::Elsewhere:
        break;
    }
    return Failed(error);
}

StepResult UndoSteps::Rename(const JournalEntry& applied)
{
    if (const std::error_code renamed
        = RenameNoReplaceAt(Folder.Get(), applied.Rename.To, applied.Rename.From))
        return Failed(renamed);
    if (Unchanged)
        Names.Rename(applied.Rename.To, applied.Rename.From);
    return { StepOutcome::Done, {} };
}

} // namespace talvik
