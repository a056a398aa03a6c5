#pragma once

#include <string>
#include <system_error>

namespace talvik {

// Renames an entry, never replacing one that exists under the new name (EEXIST then). Where the
// file system refuses the no-replace flag, RenameByLinkOrCheckAt does the work instead.
[[nodiscard]] std::error_code RenameNoReplace(const std::string& from, const std::string& to);

// The same within the open folder `folder`: both names are taken relative to it.
[[nodiscard]] std::error_code RenameNoReplaceAt(
    int folder, const std::string& from, const std::string& to);

// The fallback for file systems without the no-replace flag, within the open folder `folder`: a
// file is linked under the new name (which fails when that name exists) and then unlinked under
// the old one; a folder, or a file on a file system without hard links, is renamed after a check
// that the new name is free. AT_FDCWD takes the names as paths.
[[nodiscard]] std::error_code RenameByLinkOrCheckAt(
    int folder, const std::string& from, const std::string& to);

// Gives the entries `first` and `second` of the open folder `folder` each other's names in one
// step, so neither name is free for a moment. Where the file system cannot do that, EINVAL
// (FolderNaming::ExchangesNames says where it can).
[[nodiscard]] std::error_code ExchangeNamesAt(
    int folder, const std::string& first, const std::string& second);

} // namespace talvik
