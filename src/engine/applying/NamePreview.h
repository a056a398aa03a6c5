#pragma once

#include "engine/applying/FolderFacts.h"
#include "engine/applying/RenamePlan.h"
#include "engine/store/FileList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvik {

// What the cell "新文件名" shows for a row.
enum class PreviewKind : std::uint8_t {
    NewName, // Text is the name the entry will get
    // Text is the entry's name, which the apply leaves as it is (shown in grey): the template
    // gives it, the translation is the old name, or "重命名" gave it already (Why says which)
    Unchanged,
    NotRenamed, // Text says why the row is not renamed, such as "(无译文)"
    Problem, // Text is the new name, which cannot be given (in red, ProblemText as its tooltip)
};

// The reasons a row is not renamed, as the cell shows them.
inline constexpr const char* PreviewNoTranslation = "(无译文)";
inline constexpr const char* PreviewNoFolder = "(目录无效)";
inline constexpr const char* PreviewNotCopied = "(无法复制)";

// What is wrong with a new name.
enum class PreviewProblem : std::uint8_t {
    None,
    SameAsRow, // "与第 N 行重名": another row gets the same name in the same folder
    Taken, // "已存在同名条目": an entry that stays has the name
    Invalid, // "名称无效": empty, "." or "..", or with "/" or a NUL byte
    TooLong, // "名称过长": longer than the folder's file system allows
    Hides, // "新名称以.开头,将成为隐藏文件": starts with "." where the old name does not
};

// A row's cell. Small, as a million of them are made on every check: the tooltip of a problem is
// made by ProblemText when it is shown.
struct RowPreview {
    std::string Text; // the new name (bytes), or the reason shown in the cell
    PreviewKind Kind = PreviewKind::NotRenamed;
    PreviewProblem Problem = PreviewProblem::None; // for a Problem row
    // For a Problem row the errno the apply writes instead of renaming: 17 for a name that is
    // taken or given twice, 22 for an invalid name or one that would hide the entry, 36 for one
    // too long. For a NotRenamed row the
    // errno the apply will write for it (61 without a translation, 2 without a usable folder).
    std::uint16_t Error = 0;
    std::uint32_t SameAsRow = 0; // for SameAsRow: the other row's number
    // For a row whose entry keeps its name (Unchanged, or NotRenamed without a translation): why.
    LeftAlone Why = LeftAlone::No;
};

// The tooltip of a Problem row: "与第 12 行重名", "已存在同名条目", "名称无效", "名称过长" or
// "新名称以.开头,将成为隐藏文件".
std::string ProblemText(const RowPreview& preview);

// A row's cell from the row and the template alone, as the apply composes its name: the checks
// that need no other row and no file system (an invalid name, a name that would hide the entry).
RowPreview PreviewRow(const FileEntry& entry, std::string_view nameTemplate);

struct NamePreview {
    std::vector<RowPreview> Rows; // Rows[i] is row i + 1
    // Rows whose folder the facts do not know (a folder cell edited since they were gathered):
    // they were checked against the other rows only. Gather the facts again to check them fully.
    std::size_t RowsInUnknownFolders = 0;
};

// Every row's cell, with the checks that need the whole list and the folders: two rows given one
// name in one folder, a name taken by an entry that stays (listed or not, hidden too; on a file
// system that folds case, one that differs only in case), a name longer than the folder allows,
// and for "另存为" (facts gathered with ForCopyInto) the checks against the copies, where a row
// whose copy cannot be made because its place is taken is a problem of its own. An entry
// counts as renamed away only when its own row is renamed without a problem, so a problem carries
// on along a chain of renames. A folder row's contents are checked in its folder's old path,
// where the apply renames them before the folder. Asks the file system nothing. Empty when the
// list has moved on from `generation`, or from the one the facts of "另存为" were gathered for.
std::optional<NamePreview> PreviewNames(const FileList& list, ListGeneration generation,
    std::string_view nameTemplate, const FolderFacts& facts);

// The checks of "重命名" over a whole list, as the column shows them and the apply acts on them.
struct CheckedNames {
    std::optional<NamePreview> Preview; // empty when the list has moved on from the generation
    std::shared_ptr<const FolderFacts> Facts; // the facts used, to be given to the next check
};

// Checks the new names of the list's `generation` in place, with `known` facts when they are of
// that list (null: the folders are listed now). Facts that miss folders of rows added or edited
// since are gathered afresh once, so every row is checked against its folder.
CheckedNames CheckNamesInPlace(const FileList& list, ListGeneration generation,
    std::string_view nameTemplate, std::shared_ptr<const FolderFacts> known);

// The rows whose new names the checks find a problem with, by row number.
using RowProblems = std::unordered_map<std::size_t, RowPreview>;
RowProblems TakeProblems(NamePreview&& preview);

} // namespace talvik
