#include "engine/journal/ApplyToUndo.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTrust.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <set>

namespace talvik {

namespace {

// The applies whose undo came to its end.
std::set<std::string> UndoneApplies(
    const std::string& folder, const std::vector<JournalFile>& journals)
{
    std::set<std::string> undone;
    for (const JournalFile& file : journals) {
        if (KindOfName(file.Name) != JournalKind::Undo)
            continue;
        const JournalSummary summary = ReadJournalSummary({ folder, file.Name });
        if (summary.Kind == JournalKind::Undo && summary.EndsWithEnd)
            undone.insert(summary.Undoes);
    }
    return undone;
}

// The folders to name in the question: the list's roots, else the folders renamed in.
std::vector<std::string> FoldersOf(const ParsedJournal& journal)
{
    if (!journal.Roots.empty())
        return journal.Roots;
    std::vector<std::string> folders;
    for (const JournalEntry& entry : journal.Plan)
        if (std::find(folders.begin(), folders.end(), entry.Rename.Folder) == folders.end())
            folders.push_back(entry.Rename.Folder);
    return folders;
}

} // namespace

Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder)
{
    using Found = std::optional<ApplyToUndo>;
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<Found>::Failure(trusted.Error());
    const std::vector<JournalFile> journals = ListJournals(folder);
    const std::set<std::string> undone = UndoneApplies(folder, journals);
    for (auto file = journals.rbegin(); file != journals.rend(); ++file) {
        if (!IsApplyName(file->Name) || undone.contains(file->Name)
            || IsLockedElsewhere(ShelvedJournal { folder, file->Name }.Path()))
            continue;
        const auto journal = ReadJournal({ folder, file->Name });
        if (!journal)
            return Result<Found>::Failure(journal.Error());
        const ParsedJournal& apply = journal.Value();
        const std::vector<EntryRecord>& records = apply.Records;
        const auto done = static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
            [](const EntryRecord& record) { return record.Kind == RecordKind::Done; }));
        // A cut-off apply may have done renames it has no record of; the undo judges those itself.
        if (done == 0 && apply.Finished)
            continue;
        return Found(ApplyToUndo {
            { folder, file->Name }, apply.Started, FoldersOf(apply), done, apply.Finished });
    }
    return Found();
}

Result<UndoReport> UndoLastApply(const std::string& folder, const RunProgress& progress)
{
    const auto found = FindApplyToUndo(folder);
    if (!found)
        return Result<UndoReport>::Failure(found.Error());
    if (!found.Value())
        return Result<UndoReport>::Failure("没有可以撤销的重命名");
    return UndoApply(found.Value()->Journal, progress);
}

} // namespace talvik
