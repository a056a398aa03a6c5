/*
 * Finds the apply that the next undo should take back. EndedUndos walks the journals oldest first
 * and keeps, for each apply, what its newest undo left when that undo ended. FindApplyToUndo then
 * walks the same list newest first and returns the first apply with entries still left whose
 * journal no running program holds.
 */
#include "engine/journal/ApplyToUndo.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTally_p.h"
#include "engine/journal/JournalTrust_p.h"
#include "platform/FileLock.h"

#include <map>

namespace talvik {

namespace {

// What the newest undo of each apply came to, when it came to its end: how many entries it left.
std::map<std::string, std::size_t> EndedUndos(
    const std::string& folder, const std::vector<JournalFile>& journals)
{
    std::map<std::string, std::size_t> left;
    // Oldest first, so a later undo of the same apply overwrites or erases what an earlier one
    // recorded.
    for (const JournalFile& file : journals) {
        if (KindOfName(file.Name) != JournalKind::Undo)
            continue;
        const JournalSummary summary = ReadJournalSummary({ folder, file.Name });
        // The name alone is not enough: a journal that cannot be trusted or parsed gives an empty
        // kind and is skipped.
        if (summary.Kind != JournalKind::Undo)
            continue;
        if (summary.EndsWithEnd)
            left[summary.Undoes] = summary.Left.value_or(0);
        else
            left.erase(summary.Undoes);
    }
    return left;
}

} // namespace

Result<std::optional<ApplyToUndo>> FindApplyToUndo(const std::string& folder)
{
    using Found = std::optional<ApplyToUndo>;
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<Found>::Failure(trusted.Error());
    const std::vector<JournalFile> journals = ListJournals(folder);
    const std::map<std::string, std::size_t> ended = EndedUndos(folder, journals);
    for (auto file = journals.rbegin(); file != journals.rend(); ++file) {
        const auto undone = ended.find(file->Name);
        if (!IsApplyName(file->Name) || (undone != ended.end() && undone->second == 0)
            || IsLockedElsewhere(ShelvedJournal { folder, file->Name }.Path()))
            continue;
        const auto tally = ReadJournalTally({ folder, file->Name });
        if (!tally)
            return Result<Found>::Failure(tally.Error());
        const JournalTally& apply = tally.Value();
        // A cut-off apply may have done renames it has no record of; the undo judges those itself.
        if (apply.DoneEntries == 0 && apply.Finished)
            continue;
        ApplyToUndo found { { folder, file->Name }, apply.Started, apply.Roots, apply.Roots.size(),
            apply.DoneEntries, 0, apply.Finished };
        if (apply.Roots.empty()) {
            found.Folders = apply.Folders;
            found.FolderCount = apply.FolderCount;
        }
        // Example: undo 13 of apply 12 ended leaving 3, so Done and LeftLastTime both become 3
        // instead of the apply's own count.
        if (undone != ended.end()) {
            found.Done = undone->second;
            found.LeftLastTime = undone->second;
        }
        return Found(std::move(found));
    }
    return Found();
}

} // namespace talvik
