#include "engine/journal/UndoMarks.h"

#include <string>

namespace talvik {

std::vector<EntryUndo> WriteUndoOutcomes(
    FileList& list, std::optional<ListGeneration> generation, const UndoReport& report)
{
    std::vector<EntryUndo> unshown;
    for (const EntryUndo& entry : report.Entries) {
        const bool failed
            = entry.Outcome == UndoOutcome::Failed || entry.Outcome == UndoOutcome::Blocked;
        if (entry.Outcome != UndoOutcome::Undone && !failed)
            continue;
        // Row 0 is no row: the entry came from no row of a grid.
        const bool written = generation && entry.Rename.Row != 0
            && (failed
                    ? list.WriteStatus(*generation, entry.Rename.Row,
                        StatusUndoFailedPrefix + std::to_string(entry.Error), ColourRed)
                    : list.WriteStatus(*generation, entry.Rename.Row, StatusUndone, ColourBlack));
        if (failed && !written)
            unshown.push_back(entry);
    }
    return unshown;
}

} // namespace talvik
