#pragma once

#include "engine/store/FileList.h"

#include <string>
#include <string_view>
#include <system_error>

namespace talvik {

// What renaming one row comes to, decided from the row and the template alone, before the file
// system is asked. Both apply steps ("重命名" and "另存为") go through it.
struct RenamePlan {
    enum class Step {
        Skip, // no new name (empty template and translation): the row is left as it is
        Refuse, // Error says why; nothing is touched
        Keep, // the new name is the old one: nothing to do, which is a success
        Rename, // From becomes To
    };
    Step Next = Step::Skip;
    std::error_code Error;
    std::string From; // the entry's name in its folder: old name, "." and extension; always set
    std::string To; // the new name with the same extension
    // Refused because the new name starts with "." and the old one does not: the entry would be
    // hidden (and left out of the program's own listings).
    bool Hides = false;
};

// The name of a row's entry in its folder: old name, "." and extension (without one, the old name).
std::string EntryNameOf(const FileEntry& entry);

// A template that uses the translation refuses a row without one (ENODATA). A name with "/" or a
// NUL byte, or that would be "." or "..", is refused with EINVAL, the row's own name as well as
// the new one; so is a new name that starts with "." when the old one does not (Hides).
RenamePlan PlanRename(const FileEntry& entry, std::string_view nameTemplate);

// Writes a row's outcome: "成功" in black, or "失败:" and the errno value in red. False when the
// row is gone or the list has moved on.
[[nodiscard]] bool WriteRenameOutcome(
    FileList& list, ListGeneration generation, std::size_t row, std::error_code error);

} // namespace talvik
