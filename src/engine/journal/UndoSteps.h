#pragma once

#include "engine/journal/JournalFormat.h"
#include "engine/journal/JournaledRun.h"
#include "platform/FileDescriptor.h"

#include <string>
#include <system_error>

namespace talvik {

// Where an entry an apply renamed is now.
enum class Whereabouts {
    UnderNewName, // the apply's rename stands
    UnderOldName, // it was never done, or it has been taken back
    Elsewhere, // moved, removed, replaced, or its folder is not the one the apply worked in
};

// The undo's part on the disk: finds an entry an apply renamed, by the identities its journal
// took before the first rename, and renames it back. Folders are opened from the root without
// following a link, and a folder or an entry that is not the one the journal names is never
// renamed in. The entries of one folder follow each other, so the last folder stays open.
class UndoSteps {
public:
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
    StepResult Rename(const JournalEntry& applied);

    // Renaming an entry never changes the path of the folder it is in, so the open folder stays
    // the one its path names until another folder is opened.
    std::string OpenPath;
    FileDescriptor Folder;
};

} // namespace talvik
