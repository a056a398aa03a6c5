#pragma once

#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <string>

namespace talvik {

// A journal names entries the undo will rename, so only journals this user wrote are believed:
// the journal folder must be ours and closed to everyone else, and a journal ours and writable
// by no one else. A journal planted by another account is never carried out.

// Checks the journal folder before it is used. A folder that does not exist, or could not (a file
// stands in its path), is fine: there is nothing in it; one of ours that others may enter is closed
// (0700). Fails, saying which path and why, for a folder of another user or something that is not a
// folder.
[[nodiscard]] Result<void> CheckJournalFolder(const std::string& folder);

// Opens a journal for reading, without following a link at its name, and checks that it is a
// file of ours that no one else may write. Fails with why, naming the path.
[[nodiscard]] Result<FileDescriptor> OpenTrustedJournal(const std::string& path);

} // namespace talvik
