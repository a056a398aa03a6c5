#pragma once

#include <string>

namespace talvik {

// Renames an entry, never replacing one that exists under the new name (EEXIST then). Returns 0
// or the errno value. Where the file system refuses the no-replace flag, RenameByLinkOrCheck does
// the work instead.
int RenameNoReplace(const std::string& from, const std::string& to);

// The fallback for file systems without the no-replace flag: a file is linked under the new name
// (which fails when that name exists) and then unlinked under the old one; a folder, or a file on
// a file system without hard links, is renamed after a check that the new name is free.
int RenameByLinkOrCheck(const std::string& from, const std::string& to);

} // namespace talvik
