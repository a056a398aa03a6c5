#pragma once

#include "engine/journal/JournalFormat.h"
#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// How many records are written to the journal file at a time.
inline constexpr std::size_t RecordsPerWrite = 100;

// The record of one apply (or one undo), written before anything is renamed so that a crash or a
// power cut never leaves a folder half renamed without a record of the old names.
//
// Begin writes the whole plan to a new journal file, flushes it and its folder to the disk, and
// only then hands the journal back; the caller renames nothing when it fails. Each rename's
// outcome is then recorded as it finishes and written to the file with every hundredth record,
// at Finish, and when the journal is dropped; a killed program loses at most the last hundred
// records, and the undo judges those renames from the disk. The records are sent on to the disk
// about once a second and waited for at Finish. While the journal is open it holds a lock on its
// file, which tells a running apply from one whose program has gone.
class RenameJournal {
public:
    // Starts the journal of an apply (kind Rename or Copy): the steps in the order they will be
    // done (their renames, and which of them go with the step before in one exchange), numbered
    // here and each given the identity of its folder and its entry taken now, and the folders
    // the list came from.
    [[nodiscard]] static Result<RenameJournal> Begin(const std::string& folder, JournalKind kind,
        std::vector<JournalEntry> steps, const std::vector<std::string>& roots = {});

    // Starts the journal of an undo of the apply journaled in `applyName`; each entry keeps the
    // number of the apply's rename it takes back.
    [[nodiscard]] static Result<RenameJournal> BeginUndo(
        const std::string& folder, const std::string& applyName, std::vector<JournalEntry> entries);

    RenameJournal(RenameJournal&&) = default;
    RenameJournal& operator=(RenameJournal&&) = delete;
    // Writes the records not yet written, without an end: the journal stays an interrupted one.
    ~RenameJournal();

    // The journal's file name within its folder.
    const std::string& Name() const { return FileName; }
    std::size_t Count() const { return Entries.size(); }
    const JournalEntry& Entry(std::size_t position) const { return Entries[position]; }

    // Records the outcome of the rename at `position` of the plan. Each position is recorded at
    // most once. After a failed write nothing more is recorded: the caller stops renaming.
    // (Records wait in memory until RecordsPerWrite of them are there.)
    [[nodiscard]] Result<void> Done(std::size_t position);
    [[nodiscard]] Result<void> Failed(std::size_t position, int error);
    [[nodiscard]] Result<void> Skipped(std::size_t position);
    [[nodiscard]] Result<void> WentBack(std::size_t position, int error);
    [[nodiscard]] Result<void> Blocked(std::size_t position, int error);

    // Writes the records that wait, at once: a step that puts an entry back is not left to a
    // later write.
    [[nodiscard]] Result<void> Flush();

    // Records that the run came to its end (for an undo, with how many entries it could not
    // take back for now), flushes the file and lets it go. A journal dropped without Finish stays
    // an interrupted one.
    [[nodiscard]] Result<void> Finish(std::optional<std::size_t> left = std::nullopt);

private:
    RenameJournal() = default;

    [[nodiscard]] static Result<RenameJournal> Create(
        const std::string& folder, JournalHeader header, std::vector<JournalEntry> entries);
    [[nodiscard]] Result<void> Record(std::size_t position);
    Result<void> WritePending();
    [[nodiscard]] Result<void> Writable() const;
    Result<void> Append(std::string_view text);

    std::string Path;
    std::string FileName;
    FileDescriptor File;
    std::vector<JournalEntry> Entries;
    std::vector<bool> Recorded;
    std::string Line;
    std::string Pending;
    std::size_t PendingCount = 0;
    std::chrono::steady_clock::time_point LastWriteback;
    std::string WriteError;
    bool Finished = false;
};

} // namespace talvik
