#pragma once

#include "engine/journal/JournalFormat.h"
#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// The folder of rename journals and the files in it. Each apply and each undo writes one journal
// file named "<sequence>-<kind>.txt" (such as "00000012-rename.txt"); the sequence orders them.

// How many applies keep their journals; older ones, with their undo journals, are removed.
inline constexpr std::size_t KeptApplies = 20;

// $XDG_STATE_HOME/talvik, else ~/.local/state/talvik. Empty when no home folder is known.
std::string DefaultJournalFolder();

struct JournalFile {
    std::uint64_t Sequence = 0;
    std::string Name;
};

// The journal files of a folder, oldest first. Files not named like a journal are left out.
std::vector<JournalFile> ListJournals(const std::string& folder);

std::string JournalFileName(std::uint64_t sequence, JournalKind kind);

// The sequence of a journal's file name; empty for any other name (a path included).
std::optional<std::uint64_t> SequenceOfName(std::string_view name);

// The kind a journal's file name gives; empty for any other name.
std::optional<JournalKind> KindOfName(std::string_view name);

// True for the journal of an apply ("重命名" or "另存为"), by its file name.
bool IsApplyName(std::string_view name);

// One journal on the shelf: the folder of journals and the journal's file name in it.
struct ShelvedJournal {
    std::string Folder;
    std::string Name;

    std::string Path() const;
    bool operator==(const ShelvedJournal&) const = default;
};

// Reads and parses a whole journal, a piece at a time. Fails, saying which path and why, when it
// is not this user's own, cannot be read, or is no journal (see OpenJournalText).
[[nodiscard]] Result<ParsedJournal> ReadJournal(const ShelvedJournal& journal);

// Opens a journal to read its text: this user's own (OpenTrustedJournal), no larger than any
// journal is, without the holes a file written line by line never has, and beginning with a
// journal's version line. Anything else fails with why, after reading no more than its first
// bytes.
[[nodiscard]] Result<FileDescriptor> OpenJournalText(const std::string& path);

// Hands the text of an open journal to `take` a piece at a time, from its beginning.
using TextPiece = std::function<void(std::string_view piece)>;
[[nodiscard]] std::error_code ReadInPieces(int file, const TextPiece& take);

// What a journal's first lines and its last lines tell, read without the rest of the file.
struct JournalSummary {
    std::optional<JournalKind> Kind;
    std::string Undoes;
    bool EndsWithEnd = false;
    // An undo's count of entries it could not take back for now, from its "left" line.
    std::optional<std::size_t> Left;
};
JournalSummary ReadJournalSummary(const ShelvedJournal& journal);

// Removes the hidden temporary files (".talvik-<pid>-…") that programs killed while they wrote a
// journal's first part left behind; those of a program still running stay.
void RemoveLeftoverTemporaries(const std::string& folder);

// Keeps the journals of the newest `keep` applies and of the undos of those; removes the rest,
// except journals still being written.
void PruneJournals(const std::string& folder, std::size_t keep);

// Marks an interrupted journal as seen, so it is no longer offered at start. It stays, and its
// apply can still be undone.
[[nodiscard]] Result<void> KeepWithoutUndo(const ShelvedJournal& journal);
bool IsKeptWithoutUndo(const ShelvedJournal& journal);

} // namespace talvik
