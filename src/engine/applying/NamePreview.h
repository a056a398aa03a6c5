#pragma once

#include "engine/applying/FolderFacts.h"
#include "engine/store/FileList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// What the cell "新文件名" shows for a row.
enum class PreviewKind {
    NewName, // Text is the name the entry will get
    Unchanged, // Text is the entry's name, which the apply leaves as it is (shown in grey)
    NotRenamed, // Text says why the row is not renamed, such as "(无译文)"
    Problem, // Text is the new name, which cannot be given (shown in red, Problem as its tooltip)
};

// The reasons a row is not renamed and the problems a new name can have, as the cell shows them.
inline constexpr const char* PreviewNoTranslation = "(无译文)";
inline constexpr const char* PreviewNoFolder = "(目录无效)";
inline constexpr const char* PreviewNotCopied = "(无法复制)";
inline constexpr const char* ProblemTaken = "已存在同名条目";
inline constexpr const char* ProblemInvalid = "名称无效";
inline constexpr const char* ProblemTooLong = "名称过长";
// "与第 N 行重名", N being another row that gets the same name in the same folder.
std::string ProblemSameAsRow(std::size_t row);

struct RowPreview {
    PreviewKind Kind = PreviewKind::NotRenamed;
    std::string Text; // the new name (bytes), or the reason shown in the cell
    std::string Problem; // the tooltip of a Problem row
    // For a Problem row the errno the apply writes instead of renaming: 17 for a name that is
    // taken or given twice, 22 for an invalid name, 36 for one too long. For a NotRenamed row the
    // errno the apply will write for it (61 without a translation, 2 without a usable folder).
    int Error = 0;
};

// A row's cell from the row and the template alone, as the apply composes its name: the checks
// that need no other row and no file system (an invalid name).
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
// and for "另存为" (facts gathered with ForCopyInto) the checks against the copies. An entry
// counts as renamed away only when its own row is renamed without a problem, so a problem carries
// on along a chain of renames. A folder row's contents are checked in its folder's old path,
// where the apply renames them before the folder. Asks the file system nothing. Empty when the
// list has moved on from `generation`, or from the one the facts of "另存为" were gathered for.
std::optional<NamePreview> PreviewNames(const FileList& list, ListGeneration generation,
    std::string_view nameTemplate, const FolderFacts& facts);

} // namespace talvik
