#include "engine/journal/ApplyToUndo.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/UndoApply.h"

#include <algorithm>

namespace talvik {

namespace {

bool UndoneAlready(const std::string& folder, const std::string& applyName)
{
    const auto applySequence = SequenceOfName(applyName);
    for (const JournalFile& file : ListJournals(folder)) {
        if (!applySequence || file.Sequence <= *applySequence
            || KindOfName(file.Name) != JournalKind::Undo)
            continue;
        const JournalSummary summary = ReadJournalSummary(folder, file.Name);
        if (summary.Kind == JournalKind::Undo && summary.Undoes == applyName && summary.EndsWithEnd)
            return true;
    }
    return false;
}

} // namespace

Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder)
{
    using Found = std::optional<ApplyToUndo>;
    const std::optional<std::string> last = LastApplyName(folder);
    if (!last || UndoneAlready(folder, *last))
        return Found();
    const auto journal = ReadJournal(folder, *last);
    if (!journal)
        return Result<Found>::Failure(journal.Error());
    const std::vector<EntryRecord>& records = journal.Value().Records;
    const auto done = static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
        [](const EntryRecord& record) { return record.Kind == RecordKind::Done; }));
    // A cut-off apply may have done renames it has no record of; the undo judges those itself.
    if (done == 0 && journal.Value().Finished)
        return Found();
    return Found(ApplyToUndo { *last, done, journal.Value().Finished });
}

} // namespace talvik
