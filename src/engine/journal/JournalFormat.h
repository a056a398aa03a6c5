#pragma once

#include "platform/EntryQuery.h"
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talvik {

// The rename journal's text: one record a line, fields between tabs, names escaped so that any
// bytes survive and no field holds a tab or a line break. A file reads:
//
//   talvik-journal<TAB>3
//   kind<TAB>rename                      (rename, copy or undo)
//   started<TAB>2024-05-12T06:23:01Z
//   undoes<TAB>00000012-rename.txt       (undo journals only: the apply they take back)
//   root<TAB>/home/user/照片             (the folders the list came from; none or more)
//   entries<TAB>3
//   plan<TAB><id><TAB><row><TAB><folder><TAB><from><TAB><to><TAB><folder id><TAB><entry id>
//                                        (one a rename, in order; an id is <device>:<inode>,
//                                        with :<handle> where the file system keeps no birth
//                                        times, or "-" for both when the entry was not there)
//   swap<TAB>...                         (as plan: done with the line before it in one step
//                                        that exchanges the two names)
//   done<TAB><id>
//   failed<TAB><id><TAB><errno>
//   skipped<TAB><id>
//   back<TAB><id><TAB><errno>            (failed, and its entry went back to its old name)
//   blocked<TAB><id><TAB><errno>         (an undo could not take it back for now)
//   left<TAB><count>                     (an undo: how many it could not take back for now)
//   end
//
// Every line ends with a line feed; a last line without one was cut off and is not used. Journals
// of version 1 have no roots and no ids in their plan lines; swap lines, handles, back, blocked
// and left came with version 3.

inline constexpr int JournalVersion = 3;

// Escapes a name so that it holds no tab, line break or other control character. Printable ASCII
// and valid UTF-8 stay as they are; a backslash becomes "\\", tab, LF and CR become "\t", "\n" and
// "\r", and any other byte "\xHH". UTF-8 for C1 controls and the Unicode line and paragraph
// separators is escaped too, since text tools take those for line breaks.
std::string EscapeName(std::string_view bytes);

// The same, appended to `text`.
void AppendEscaped(std::string& text, std::string_view bytes);

// The bytes of an escaped name; empty when the text is not exactly what EscapeName writes.
std::optional<std::string> UnescapeName(std::string_view text);

enum class JournalKind { Rename, Copy, Undo };

std::string_view KindText(JournalKind kind);

// One rename of a plan: the entry `From` in `Folder` gets the name `To`. `Row` is the grid row the
// entry came from, so the window can mark it; 0 when it has none.
struct PlannedRename {
    std::size_t Row = 0;
    std::string Folder;
    std::string From;
    std::string To;
    bool operator==(const PlannedRename&) const = default;
};

// What a rename was made to, taken before the first rename of the apply: the folder it renamed in
// and the entry itself, by device and inode. An undo renames an entry back only when both are
// still the ones it names. A file system may give a deleted entry's inode number to one made
// later: where it keeps birth times those tell the two apart, elsewhere the file handles kept here
// do (ReadEntryHandle), and where it has neither the undo trusts a folder only while nothing in it
// has changed since.
struct RenameIdentity {
    EntryIdentity Folder;
    EntryIdentity Entry;
    std::string FolderHandle; // empty where not taken
    std::string EntryHandle;
    bool operator==(const RenameIdentity&) const = default;
};

// A planned rename as the journal holds it. An apply numbers its renames 0, 1, 2 ... in order; an
// undo uses the numbers of the apply's renames it takes back. Identity is empty in journals of
// version 1 and for an entry that was not there when the plan was written.
struct JournalEntry {
    std::uint64_t Id = 0;
    PlannedRename Rename;
    std::optional<RenameIdentity> Identity = std::nullopt;
    // Done together with the entry before it, in one step that gives the two entries each
    // other's names (each renames From to To, one's From being the other's To).
    bool ExchangedWithPrevious = false;
};

enum class RecordKind {
    None,
    Done,
    Failed,
    Skipped,
    // The rename failed and its entry was given back the name it had before its first step, so
    // the rename through a temporary name left nothing behind.
    WentBack,
    // An undo could not take it back now, for a reason that may pass (the folder cannot be
    // reached, the old name is taken); a later undo tries again.
    Blocked,
};

struct EntryRecord {
    RecordKind Kind = RecordKind::None;
    int Error = 0;
};

// What a journal says before its plan.
struct JournalHeader {
    JournalKind Kind = JournalKind::Rename;
    std::string Started;
    std::string Undoes;
    std::vector<std::string> Roots;
};

// Takes the lines of a new journal, up to its last planned rename, a piece at a time (each of
// whole lines), so a plan of a million renames never stands whole in memory as text.
using HeadPiece = std::function<std::error_code(std::string_view piece)>;

// Hands the lines to `take` piece by piece; stops at the first error it gives, and gives it back.
[[nodiscard]] std::error_code WriteJournalHead(
    const JournalHeader& header, const std::vector<JournalEntry>& entries, const HeadPiece& take);

// A record line for one entry, appended to `line` (cleared first).
void DoneLine(std::string& line, std::uint64_t id);
void FailedLine(std::string& line, std::uint64_t id, int error);
void SkippedLine(std::string& line, std::uint64_t id);
void WentBackLine(std::string& line, std::uint64_t id, int error);
void BlockedLine(std::string& line, std::uint64_t id, int error);
void LeftLine(std::string& line, std::size_t count);
inline constexpr std::string_view EndLine = "end\n";

// A line the reader could not use, and why (line numbers count from 1). A few problems are about
// a line that was used all the same (a newer version, a count that does not match): LeftOut is
// false for those.
struct JournalProblem {
    std::size_t Line = 0;
    std::string Reason;
    bool LeftOut = true;
};

// What could be read from a journal. Records[i] belongs to Plan[i].
struct ParsedJournal {
    int Version = 0;
    std::optional<JournalKind> Kind;
    std::string Started;
    std::string Undoes;
    std::vector<std::string> Roots;
    std::optional<std::size_t> Announced;
    std::vector<JournalEntry> Plan;
    std::vector<EntryRecord> Records;
    bool Finished = false;
    // An undo's count of entries it could not take back for now (its "left" line).
    std::optional<std::size_t> Left;
    std::vector<JournalProblem> Problems;
    // The whole lines after the version line that were read into the fields above; every other
    // whole line is one of Problems.
    std::size_t LinesUsed = 0;
};

// Reads a journal's text. Lines that are cut off, do not parse, or that this version does not
// know are left out and listed in Problems, never guessed at. Fails only when the first line is
// not a journal's version line.
[[nodiscard]] Result<ParsedJournal> ParseJournal(std::string_view text);

// The same, taking the text a piece at a time, so a journal of a million renames never stands
// whole in memory as text. Only the line being read is kept.
class JournalParser {
public:
    JournalParser();
    ~JournalParser();
    JournalParser(const JournalParser&) = delete;
    JournalParser& operator=(const JournalParser&) = delete;

    void Feed(std::string_view piece);
    // Whether the first line has come and is no journal's: nothing more needs to be read.
    bool Refused() const;
    [[nodiscard]] Result<ParsedJournal> Finish();

private:
    class Reader;
    std::unique_ptr<Reader> Lines;
};

} // namespace talvik
