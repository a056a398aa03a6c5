#pragma once

#include "engine/store/FileList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace talvik {

// Why a row is left as it is, with its name, though nothing is wrong with it.
enum class LeftAlone : std::uint8_t {
    No,
    NoTranslation, // the template uses the translation and the row has none (or blanks only)
    SameAsOldName, // the translation is the old name itself
    NameUnchanged, // the template gives the name the entry has
    Renamed, // "重命名" gave the entry its new name already
};

// What renaming one row comes to, decided from the row and the template alone, before the file
// system is asked. Both apply steps ("重命名" and "另存为") go through it.
struct RenamePlan {
    enum class Step {
        Skip, // no new name (empty template and translation): the row is left as it is, unmarked
        Refuse, // Error says why; nothing is touched
        Leave, // Why says why the entry keeps its name (To is the name it keeps)
        Rename, // From becomes To
    };
    Step Next = Step::Skip;
    std::error_code Error;
    LeftAlone Why = LeftAlone::No;
    std::string From; // the entry's name in its folder: old name, "." and extension; always set
    std::string To; // the new name with the same extension
    // Refused because the new name starts with "." and the old one does not: the entry would be
    // hidden (and left out of the program's own listings).
    bool Hides = false;
};

// The name of a row's entry in its folder: old name, "." and extension (without one, the old name).
std::string EntryNameOf(const FileEntry& entry);

// The translation is trimmed of blanks at both ends before it is composed. A template that uses
// the translation leaves a row without one, or whose translation is its old name, as it is; a row
// whose entry "重命名" renamed already keeps the name it has now (From and To are that name). A
// name with "/" or a NUL byte, or that would be "." or "..", is refused with EINVAL, the row's own
// name as well as the new one; so is a new name that starts with "." when the old one does not
// (Hides).
RenamePlan PlanRename(const FileEntry& entry, std::string_view nameTemplate);

// The status a row left alone shows, in grey: "未改名:无译文", "未改名:译文与原名相同",
// "未改名:名称不变". Empty for LeftAlone::No and Renamed, whose rows keep what they show.
std::string LeftAloneStatus(LeftAlone why);

// Writes a row's outcome: "成功" in black, or "失败:" and the errno value in red. False when the
// row is gone or the list has moved on.
[[nodiscard]] bool WriteRenameOutcome(
    FileList& list, ListGeneration generation, std::size_t row, std::error_code error);

} // namespace talvik
