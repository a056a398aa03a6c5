#pragma once

#include "platform/EntryQuery.h"
#include "platform/FolderOpening.h"

#include <string>
#include <system_error>
#include <vector>

namespace talvik {

struct FolderEntry {
    std::string Name; // the bytes the file system gave
    EntryKind Kind = EntryKind::File;
};

// Lists a folder's entries other than "." and "..", sorted by name with letters compared without
// regard to case, then by bytes, so every run lists a folder the same way. Returns the failure, if
// any; the entries read before a failure are kept.
[[nodiscard]] std::error_code ListFolder(
    const std::string& path, FinalLink finalLink, std::vector<FolderEntry>& entries);

// The order of a listing: by name as ListFolder sorts, or as the file system gives the entries,
// for a caller that only looks names up (sorting a large folder costs more than reading it).
enum class ListOrder { ByName, AsRead };

// The same for a folder that is open already; the descriptor stays open and usable.
[[nodiscard]] std::error_code ListOpenFolder(
    int folder, std::vector<FolderEntry>& entries, ListOrder order = ListOrder::ByName);

// True for names that begin with "."; such entries are hidden.
bool IsHiddenName(const std::string& name);

// The listing order: ASCII letters without regard to case first, then bytes, each byte taken as
// unsigned (so bytes of 0x80 and above sort after all ASCII).
bool NameOrderLess(const std::string& left, const std::string& right);

} // namespace talvik
