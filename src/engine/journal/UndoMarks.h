#pragma once

#include "engine/journal/UndoApply.h"
#include "engine/store/FileList.h"

#include <optional>
#include <vector>

namespace talvik {

// Status texts the undo writes into the rows of the apply it took back.
inline constexpr const char* StatusUndone = "已撤销";
inline constexpr const char* StatusUndoFailedPrefix = "撤销失败:";

// Writes what the undo did with each entry into the entry's row of the list generation the apply
// worked on: "已撤销" (black), or "撤销失败:" and the errno value (red). Entries the undo left
// alone keep what their row shows; without a generation (the apply's list is not known) no row
// is written. Returns the failures that no row shows: entries without a row, rows that are
// gone, and every failure once the list has moved on.
std::vector<EntryUndo> WriteUndoOutcomes(
    FileList& list, std::optional<ListGeneration> generation, const UndoReport& report);

} // namespace talvik
