#pragma once

#include <string>
#include <vector>

namespace talvik {

// What an entry of a folder is. Links are what they are: never resolved to their target.
enum class EntryKind { File, Folder, Link, Special };

struct FolderEntry {
    std::string Name; // the bytes the file system gave
    EntryKind Kind = EntryKind::File;
};

// Whether a listed folder's final path component may be a link: a folder the user picked or
// dropped is entered even through a link; a folder found by a walk never is.
enum class FinalLink { Follow, Refuse };

// Lists a folder's entries other than "." and "..", sorted by name with letters compared without
// regard to case, then by bytes, so every run lists a folder the same way. Returns 0, or the errno
// value of the failure (the entries read before a failure are kept).
int ListFolder(const std::string& path, FinalLink finalLink, std::vector<FolderEntry>& entries);

// True for names that begin with "."; such entries are hidden.
bool IsHiddenName(const std::string& name);

// The listing order: letters without regard to case first, then bytes.
bool NameOrderLess(const std::string& left, const std::string& right);

} // namespace talvik
