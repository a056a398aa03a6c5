#pragma once

#include "engine/FileList.h"

#include <cstdint>
#include <string>

namespace talvik {

// Status texts the renaming writes.
inline constexpr const char* StatusRenamed = "成功";
inline constexpr const char* StatusFailedPrefix = "失败:";

// Renames the entry of one row within `directory` to the name the template gives it, keeping
// its extension, and writes "成功" (black) or "失败:" and the errno value (red) into the row. A
// row whose new name comes out empty is left as it is. A new name with "/" or a NUL byte, or that
// would be "." or "..", is refused with 22 before anything is touched; so is a row whose own name
// could not be an entry of the folder, and a folder that is not an absolute path (2). An existing
// entry is never replaced (17). Returns false when the row is gone or the list has moved on.
bool RenameEntry(FileList& list, ListGeneration generation, std::size_t row,
    const std::string& directory, const std::string& nameTemplate);

// "重命名": renames every listed entry where it is, from the last row to the first, so the
// contents of a folder are renamed before the folder itself.
void ApplyNamesInPlace(FileList& list, const std::string& nameTemplate);

// "另存为": copies the source folder (the folder box; may be empty) into `chosenFolder` under its
// own name, then renames the copies from the last row to the first. Rows outside the source
// folder (from a drop) are renamed where they are.
void ApplyNamesToCopy(FileList& list, const std::string& sourceFolder,
    const std::string& chosenFolder, bool includeSubfolders, const std::string& nameTemplate);

} // namespace talvik
