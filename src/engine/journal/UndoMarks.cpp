#include "engine/journal/UndoMarks.h"

#include "platform/PathText.h"

#include <span>
#include <string>
#include <unordered_set>

namespace talvik {

namespace {

// The row's entry has its old name again: the row is one to plan anew, and the rows below a folder
// row go by its old path again.
bool MarkUndone(FileList& list, ListGeneration generation, std::size_t row)
{
    const std::optional<FileEntry> entry = list.Read(generation, row);
    if (!entry)
        return false;
    RowUpdate update { row, StatusUndone, TextColour::Black, std::nullopt, TranslationOrigin::None,
        std::string() };
    if (!list.WriteRows(generation, std::span(&update, 1)))
        return false;
    if (!entry->IsFolder || entry->RenamedTo.empty())
        return true;
    return list.MoveFolder(
        generation, entry->Directory, JoinPath(FolderOfPath(entry->Directory), entry->OldName));
}

} // namespace

std::vector<EntryUndo> WriteUndoOutcomes(
    FileList& list, std::optional<ListGeneration> generation, const UndoReport& report)
{
    std::vector<EntryUndo> unshown;
    // A row renamed in two steps, or exchanged twice in a cycle, is marked once.
    std::unordered_set<std::size_t> undone;
    for (const EntryUndo& entry : report.Entries) {
        const bool failed
            = entry.Outcome == UndoOutcome::Failed || entry.Outcome == UndoOutcome::Blocked;
        if (entry.Outcome != UndoOutcome::Undone && !failed)
            continue;
        // Row 0 is no row: the entry came from no row of a grid.
        const bool hasRow = generation && entry.Rename.Row != 0;
        bool written = false;
        if (hasRow && failed)
            written = list.WriteStatus(*generation, entry.Rename.Row,
                StatusUndoFailedPrefix + std::to_string(entry.Error), TextColour::Red);
        else if (hasRow)
            written = !undone.insert(entry.Rename.Row).second
                || MarkUndone(list, *generation, entry.Rename.Row);
        if (failed && !written)
            unshown.push_back(entry);
    }
    return unshown;
}

} // namespace talvik
