#pragma once

#include "engine/FileList.h"

#include <string>

namespace talvik {

// Status texts the renaming writes.
inline constexpr const char* StatusRenamed = "成功";
inline constexpr const char* StatusFailedPrefix = "失败:";

// Renames the entry of one row within `directory` to the name the template gives it, keeping
// its extension, and writes "成功" (black) or "失败:" and the errno value (red) into the row.
// A row whose new name comes out empty is left as it is. A template that uses the translation
// refuses a row without one (61). A new name with "/" or a NUL byte, or that would be "." or "..",
// is refused with 22 before anything is touched; so is a row whose own name could not be an entry
// of the folder, and a folder that is not an absolute path (2). A new name equal to the old one
// is a success when the entry is there, and nothing is touched. An existing entry is never
// replaced (17). Returns false when the row is gone or the list has moved on.
[[nodiscard]] bool RenameEntry(FileList& list, ListGeneration generation, std::size_t row,
    const std::string& directory, const std::string& nameTemplate);

// "重命名": renames every listed entry where it is, from the last row to the first, so the
// contents of a folder are renamed before the folder itself.
void ApplyNamesInPlace(FileList& list, const std::string& nameTemplate);

// How "另存为" went, besides what each row says.
enum class [[nodiscard]] CopyApplyResult {
    Applied, // the roots were copied (as far as they could be) and the copies renamed
    NothingListed, // the list is empty: nothing was copied
    DestinationIsSource, // a copy would land on one of the list's own roots, or on a folder that
                         // holds one: nothing was copied or renamed, every row fails with 22
    ChosenFolderFailed, // the chosen folder could not be made or opened: every row fails with why
    ListReplaced, // the list was cleared or replaced while the names were applied
};

// "另存为": copies each root of the list (the picked folder, or each path of a drop) into
// `chosenFolder` under its own name, and renames the copies, from the last row to the first. The
// originals are never renamed and nothing outside `chosenFolder` is written. Nothing is replaced:
// a file already in the way fails its row with 17 and keeps its name and contents; a folder
// already there is used as found, but a link is never followed (40). Only what this copy made is
// renamed: a row whose copy failed gets the copy's errno, a row that cannot be placed in a copy
// (not under its root, e.g. after an edit, or not copied) fails with 2. Of two roots with the same
// name, the first in the list is copied and the rows of the later ones fail with 17.
CopyApplyResult ApplyNamesToCopy(FileList& list, const std::string& chosenFolder,
    bool includeSubfolders, const std::string& nameTemplate);

} // namespace talvik
