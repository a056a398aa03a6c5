#pragma once

#include "engine/applying/NamePreview.h"
#include "engine/journal/JournalFolder.h"
#include "engine/store/FileList.h"
#include "platform/ManualResetEvent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvik {

// Status texts the renaming writes.
inline constexpr const char* StatusRenamed = "成功";
inline constexpr const char* StatusFailedPrefix = "失败:";

// How an apply went, besides what each row says.
enum class ApplyStatus {
    Applied, // every row was worked through (the roots copied as far as they could be)
    NothingListed, // the list is empty: nothing was copied or renamed
    ListReplaced, // the list was cleared or replaced while the names were applied
    DestinationIsSource, // "另存为": a copy would land on one of the list's own roots, or on a
                         // folder that holds one: nothing was copied or renamed, every row fails
                         // with 22
    ChosenFolderFailed, // "另存为": the chosen folder could not be made or opened: every row
                        // fails with why
    JournalRefused, // the journal could not be written (Error says why): nothing was renamed
    JournalBroken, // the journal could not record a rename (Error says why): the apply stopped
    Stopped, // a stop was asked for: the rows not reached keep what they showed
};

struct [[nodiscard]] ApplyResult {
    ApplyStatus Status = ApplyStatus::Applied;
    std::string Error;
    // The journal of the apply's renames; without a name when it renamed nothing.
    ShelvedJournal Journal;
    // Entries whose rename through a temporary name failed at its second step and that could
    // not be given back their old name (it was taken meanwhile): where each is now.
    std::vector<std::string> LeftUnderTemporaryName;
};

// How an apply is run. Every apply journals its renames before the first one, so that it can be
// undone and a cut-off apply never leaves a folder half renamed without a record.
struct ApplyOptions {
    // The folder of the rename journals; empty for the user's own (DefaultJournalFolder).
    std::string JournalFolder;
    // Told after each row how many rows are done; called on the thread that applies.
    std::function<void(std::size_t rowsDone)> Progress;
    // Looked at before each row; once set, the apply ends there.
    const ManualResetEvent* Stop = nullptr;
};

// "重命名": renames every listed entry where it is, from the last row to the first, so the
// contents of a folder are renamed before the folder itself.
ApplyResult ApplyNamesInPlace(
    FileList& list, const std::string& nameTemplate, const ApplyOptions& options = {});

// "另存为": copies each root of the list (the picked folder, or each path of a drop) into
// `chosenFolder` under its own name, and renames the copies, from the last row to the first. The
// originals are never renamed and nothing outside `chosenFolder` is written. Nothing is replaced:
// a file already in the way fails its row with 17 and keeps its name and contents; a folder
// already there is used as found, but a link is never followed (40). Only what this copy made is
// renamed: a row whose copy failed gets the copy's errno, a row that cannot be placed in a copy
// (not under its root, e.g. after an edit, or not copied) fails with 2. Of two roots with the same
// name, the first in the list is copied and the rows of the later ones fail with 17. A stop during
// the copy ends it before its next file (a file half copied is removed), renames nothing and
// writes no row: Stopped, the copies made so far left as they are.
ApplyResult ApplyNamesToCopy(FileList& list, const std::string& chosenFolder,
    bool includeSubfolders, const std::string& nameTemplate, const ApplyOptions& options = {});

// The rows of the list's `generation` whose new names "重命名" would give the checks find a problem
// with, the folders listed afresh: the rows the apply will fail without touching them. None when
// the list has moved on.
RowProblems ProblemRowsInPlace(
    const FileList& list, ListGeneration generation, const std::string& nameTemplate);

// The same for "另存为" into `chosenFolder`; none when the apply would refuse as a whole (a copy
// would land on one of the list's own roots).
RowProblems ProblemRowsInCopy(const FileList& list, ListGeneration generation,
    const std::string& chosenFolder, bool includeSubfolders, const std::string& nameTemplate);

} // namespace talvik
