#pragma once

#include "engine/journal/JournalFormat.h"
#include "engine/journal/JournaledRun.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderInodes.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace talvik {

// Where an entry an apply renamed is now.
enum class Whereabouts {
    UnderNewName, // the apply's rename stands
    UnderOldName, // it was never done, or it has been taken back
    Elsewhere, // moved, removed, replaced, or its folder is not the one the apply worked in
};

// The apply's journal file, whose time stamps the undo compares with those of the entries.
struct AppliedStamps {
    // When the journal was made, before the first rename: the entries the apply renamed are no
    // younger; an entry made since with a freed inode number is.
    std::uint64_t Begun = 0;
    // When the journal was last written, after the last rename it recorded: a folder changed
    // since has its change stamped no earlier.
    std::uint64_t Written = 0;
};

// The undo's part on the disk: finds an entry an apply renamed, by the identities its journal
// took before the first rename, and renames it back. Folders are opened from the root without
// following a link, and a folder or an entry that is not the one the journal names is never
// renamed in. The entries of one folder follow each other, so the last folder stays open; when
// nothing in it has changed since the journal was last written, its listing, read once, tells
// which entry has which name, else each entry is looked up as its turn comes.
class UndoSteps {
public:
    explicit UndoSteps(AppliedStamps applied)
        : Applied(applied)
    {
    }

    // Where the entry is now. For Elsewhere, `error` says why: ENOENT for an entry that is gone,
    // ESTALE for a folder or entry that is not the one the apply renamed, ELOOP for a link where a
    // folder was, or why the folder cannot be opened. Needs the entry's identity.
    Whereabouts Locate(const JournalEntry& applied, int& error);

    // Renames the entry back from its new name to its old one, never replacing anything, when it
    // is the entry the apply renamed. `onlyIfApplied` is for a rename the apply has no record of:
    // an entry still under its old name is then skipped. An entry without an identity is renamed
    // back by its names alone only when `mayGoByName` (a journal of the first version records
    // none); otherwise it fails with ESTALE, since nothing tells that it is the one.
    StepResult RenameBack(const JournalEntry& applied, bool onlyIfApplied, bool mayGoByName);

private:
    std::error_code OpenFolder(const std::string& path);
    // Whether the entry under `name` in the open folder is the one `identity` names, and no
    // younger than the apply; `taken` says whether any entry has that name.
    bool IsThere(const std::string& name, const EntryIdentity& identity, bool& taken) const;
    StepResult Rename(const JournalEntry& applied);

    AppliedStamps Applied;
    // Renaming an entry never changes the path of the folder it is in, so the open folder stays
    // the one its path names until another folder is opened.
    std::string OpenPath;
    FileDescriptor Folder;
    EntryInfo FolderInfo;
    // The open folder's names, when it has not changed since the journal was last written.
    FolderInodes Names;
    bool Unchanged = false;
};

} // namespace talvik
