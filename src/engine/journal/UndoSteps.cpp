#include "engine/journal/UndoSteps.h"

#include "platform/EntryQuery.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>

namespace talvik {

namespace {

StepResult Failed(int error)
{
    return { StepOutcome::Failed, error };
}

} // namespace

std::error_code UndoSteps::OpenFolder(const std::string& path)
{
    if (Folder.Valid() && OpenPath == path)
        return {};
    Folder = FileDescriptor();
    OpenPath = path;
    return OpenFolderWithoutLinks(path, Folder);
}

Whereabouts UndoSteps::Locate(const JournalEntry& applied, int& error)
{
    error = ESTALE;
    if (!applied.Identity)
        return Whereabouts::Elsewhere;
    if (const int invalid = CheckPlanned(applied.Rename); invalid != 0) {
        error = invalid;
        return Whereabouts::Elsewhere;
    }
    if (const std::error_code opened = OpenFolder(applied.Rename.Folder)) {
        error = opened.value();
        return Whereabouts::Elsewhere;
    }
    const RenameIdentity& identity = *applied.Identity;
    EntryInfo found;
    if (QueryOpenEntry(Folder.Get(), found)
        || !IsSameEntry(found, identity.Folder, identity.FolderBirth))
        return Whereabouts::Elsewhere;
    const bool newNameTaken
        = !QueryEntryAt(Folder.Get(), applied.Rename.To, FinalLink::Refuse, found);
    if (newNameTaken && IsSameEntry(found, identity.Entry, identity.EntryBirth))
        return Whereabouts::UnderNewName;
    if (!QueryEntryAt(Folder.Get(), applied.Rename.From, FinalLink::Refuse, found)
        && IsSameEntry(found, identity.Entry, identity.EntryBirth))
        return Whereabouts::UnderOldName;
    error = newNameTaken ? ESTALE : ENOENT;
    return Whereabouts::Elsewhere;
}

StepResult UndoSteps::RenameBack(const JournalEntry& applied, bool onlyIfApplied, bool mayGoByName)
{
    if (const int invalid = CheckPlanned(applied.Rename); invalid != 0)
        return Failed(invalid);
    if (!applied.Identity) {
        if (!mayGoByName || onlyIfApplied)
            return Failed(ESTALE);
        if (const std::error_code opened = OpenFolder(applied.Rename.Folder))
            return Failed(opened.value());
        return Rename(applied);
    }
    int error = 0;
    switch (Locate(applied, error)) {
    case Whereabouts::UnderNewName:
        return Rename(applied);
    case Whereabouts::UnderOldName:
        // Never done by the apply; or taken back by someone else since, which this undo did not do.
        return onlyIfApplied ? StepResult { StepOutcome::Skipped, 0 } : Failed(ENOENT);
    case Whereabouts::Elsewhere:
        break;
    }
    return Failed(error);
}

StepResult UndoSteps::Rename(const JournalEntry& applied)
{
    const std::error_code renamed
        = RenameNoReplaceAt(Folder.Get(), applied.Rename.To, applied.Rename.From);
    return renamed ? Failed(renamed.value()) : StepResult { StepOutcome::Done, 0 };
}

} // namespace talvik
