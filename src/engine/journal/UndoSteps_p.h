#pragma once

#include "engine/journal/JournalFormat.h"
#include "engine/journal/JournaledSteps.h"
#include "platform/FolderInodes.h"

#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace talvik {

// Where an entry an apply renamed is now.
enum class Whereabouts {
    UnderNewName, // the apply's rename stands
    UnderOldName, // it was never done, or it has been taken back
    Elsewhere, // moved, removed, replaced, or its folder is not the one the apply worked in
};

// The journals' own time stamps, which the undo compares with those of the entries and folders.
struct AppliedStamps {
    // When the apply's journal was made, before the first rename: the entries the apply renamed
    // are no younger; an entry made since with a freed inode number is.
    std::uint64_t Begun = 0;
    // When the apply's journal, or an undo of it, was last written, after the last rename it
    // recorded: a folder changed since has its change stamped later.
    std::uint64_t Written = 0;
};

// The undo's part on the disk: finds an entry an apply renamed, by the identities its journal
// took before the first rename, and renames it back. Folders are opened through StepFolders (from
// the root, without a link, checked to be the journaled folder), and an entry that is not the one
// the journal names is never renamed. When nothing in a folder has changed since the journals were
// last written (its change time, which no program can set back, says so), its listing, read once,
// tells which entry has which name; else each entry is looked up as its turn comes, and told from
// a newer entry with the same inode number by its file handle or its birth time. Where the file
// system keeps neither, an entry is believed only while its folder is unchanged.
class UndoSteps {
public:
    explicit UndoSteps(AppliedStamps applied)
        : Applied(applied)
    {
    }

    // Where the entry is now, in the folder `folders` opens for it. For Elsewhere, `error` says
    // why: ENOENT for an entry that is gone, ESTALE for a folder or an entry that is not the one
    // the apply renamed, ELOOP for a link where a folder was, or why the folder cannot be opened.
    // Needs the entry's identity.
    Whereabouts Locate(const JournalEntry& applied, StepFolders& folders, int& error);

    // Renames the entry back from its new name to its old one, never replacing anything, when it
    // is the entry the apply renamed. An entry without an identity is renamed back by its names
    // alone only when `mayGoByName` (a journal of the first version records none); otherwise it
    // fails with ESTALE, since nothing tells that it is the one. A failure that may pass is
    // Blocked, so a later undo tries again: a folder that cannot be reached now (its disk is not
    // there, no access), an old name that is taken, a file system that refuses for now. An entry
    // that is gone from its folder, or replaced, or a folder gone from its disk, stays Failed.
    StepResult RenameBack(const JournalEntry& applied, StepFolders& folders, bool mayGoByName);

    // Gives the two entries of an exchange back each other's names, when each is the entry the
    // apply exchanged and stands under its new name; fails the same ways.
    StepResult ExchangeBack(
        const JournalEntry& first, const JournalEntry& second, StepFolders& folders);

    // Why entries of folders were not believed, a line each.
    std::vector<std::string> Problems;

private:
    // Opens the entry's folder and reads what the undo needs of it; the open folder, or none.
    const OpenedFolder* Folder(const JournalEntry& applied, StepFolders& folders, int& error);
    // Whether the entry under `name` in the open folder is the one `applied` names; `taken` says
    // whether any entry has that name.
    bool IsThere(const OpenedFolder& folder, const std::string& name, const JournalEntry& applied,
        bool& taken, int& error);
    // A failure with `error`: Blocked when it may pass, else Failed.
    StepResult Classify(const JournalEntry& applied, const StepFolders& folders, int error) const;

    AppliedStamps Applied;
    // The folder whose listing and state are read, by the opening it belongs to.
    std::uint64_t ReadFor = 0;
    // The open folder's names, when it has not changed since the journals were last written.
    FolderInodes Names;
    bool Unchanged = false;
    // Something in the open folder changed after the journals were last written, as its change
    // time said when this undo first met it.
    bool ChangedSince = false;
    std::unordered_map<std::string, bool> FirstSeen;
    // Folders whose entries cannot be told from newer ones, told once each.
    std::set<std::string> Untold;
};

} // namespace talvik
