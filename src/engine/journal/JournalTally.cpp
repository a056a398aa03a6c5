/*
 * Reads a journal file piece by piece and reduces it to a JournalTally without keeping the plan's
 * names. ReadJournalTally opens the file, hands every piece from ReadInPieces to a Tallier, and
 * calls Finish once the whole file has been read. Tallier splits the pieces into lines and keeps
 * the first line as header text, so that later header lines can be parsed together with it by
 * ParseJournal. For each plan or swap line it keeps only the id, row and folder. Done and back
 * records mark steps by id, and Finish turns those per-step marks into counts of distinct rows.
 */
#include "engine/journal/JournalTally_p.h"

#include "platform/FileErrorText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>
#include <string_view>

namespace talvik {

namespace {

// Parses the whole text as a decimal unsigned number, so "12" gives 12. An empty text, a sign,
// trailing characters ("12a") or a value above 2^64-1 all give nullopt.
std::optional<std::uint64_t> NumberOf(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The field at `index` of a tab-separated line; empty past the last.
std::string_view Field(std::string_view line, std::size_t index)
{
    // Skips one tab per index. For "a\tb\tc", index 2 leaves "c", and index 3 finds no third tab
    // and gives an empty view.
    for (; index > 0; --index) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return {};
        line.remove_prefix(tab + 1);
    }
    return line.substr(0, line.find('\t'));
}

// Counts a journal's lines as they come. The header lines go through the journal's own reader;
// of the plan only each step's id and row are kept, and of the records which steps were done.
class Tallier {
public:
    // Accepts any slice of the file. Each complete line goes to Take at once, and the text after
    // the last newline waits in Partial until a later piece completes it. A final line with no
    // newline stays in Partial and is never taken.
    void Feed(std::string_view piece)
    {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                Partial.append(piece);
                return;
            }
            // With nothing pending, the line is taken straight from the piece without a copy.
            if (Partial.empty()) {
                Take(piece.substr(0, end));
            } else {
                Partial.append(piece.substr(0, end));
                Take(Partial);
                Partial.clear();
            }
            piece.remove_prefix(end + 1);
        }
    }

    // Steps with row 0 count as one entry each; steps with a row count once per distinct row. A
    // row is done when one of its steps is done and none went back. For example, rows 5, 5, 7 with
    // step 0 done and step 2 gone back give Entries 2 and DoneEntries 1.
    JournalTally Finish()
    {
        std::vector<std::uint64_t> rows;
        std::vector<std::uint64_t> doneRows;
        std::vector<std::uint64_t> backRows;
        std::size_t withoutRow = 0;
        std::size_t doneWithoutRow = 0;
        for (std::size_t step = 0; step < Rows.size(); ++step) {
            if (Rows[step] == 0) {
                ++withoutRow;
                doneWithoutRow += Done[step] ? 1 : 0;
                continue;
            }
            rows.push_back(Rows[step]);
            if (Done[step])
                doneRows.push_back(Rows[step]);
            if (WentBack[step])
                backRows.push_back(Rows[step]);
        }
        Tally.Entries = Distinct(rows) + withoutRow;
        // An entry that went back has nothing done left to take back.
        Distinct(backRows);
        // Drops every done row that also appears among the rows that went back, searched in the
        // order Distinct just sorted them into.
        doneRows.erase(std::remove_if(doneRows.begin(), doneRows.end(),
                           [&](std::uint64_t row) {
                               return std::binary_search(backRows.begin(), backRows.end(), row);
                           }),
            doneRows.end());
        Tally.DoneEntries = Distinct(doneRows) + doneWithoutRow;
        Tally.FolderCount = Folders.size();
        // The tally is moved out, so Finish is called once, after the last Feed.
        return std::move(Tally);
    }

private:
    // Sorts values and moves each distinct value to the front, returning how many there are. The
    // vector keeps its length, so only that many leading elements are meaningful.
    static std::size_t Distinct(std::vector<std::uint64_t>& values)
    {
        std::sort(values.begin(), values.end());
        return static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
    }

    // Dispatches a complete line by its first field. Lines with no known key count as header lines
    // only until the first plan step or record; after that they are ignored.
    void Take(std::string_view line)
    {
        if (First) {
            First = false;
            Header = std::string(line) + "\n";
            return;
        }
        const std::string_view key = Field(line, 0);
        if (key == "plan" || key == "swap") {
            TakePlan(line);
        } else if (key == "done") {
            TakeDone(line, Done);
        } else if (key == "back") {
            TakeDone(line, WentBack);
        } else if (key == "end") {
            Tally.Finished = true;
        } else if (key == "left") {
            Tally.Left = NumberOf(Field(line, 1));
        } else if (Rows.empty() && !SeenRecord) {
            TakeHeader(line);
        }
        // Failed, skipped and blocked lines add nothing to the tally, but they still end the
        // header part.
        if (key == "done" || key == "failed" || key == "skipped" || key == "back"
            || key == "blocked")
            SeenRecord = true;
    }

    void TakeHeader(std::string_view line)
    {
        // Each header line is parsed behind the first line as a small journal of its own; a line
        // that does not parse this way is ignored. Kind, Started and Undoes change only when the
        // line sets them, while roots accumulate.
        const auto parsed = ParseJournal(Header + std::string(line) + "\n");
        if (!parsed)
            return;
        const ParsedJournal& header = parsed.Value();
        Tally.Version = header.Version;
        if (header.Kind)
            Tally.Kind = header.Kind;
        if (!header.Started.empty())
            Tally.Started = header.Started;
        if (!header.Undoes.empty())
            Tally.Undoes = header.Undoes;
        Tally.Roots.insert(Tally.Roots.end(), header.Roots.begin(), header.Roots.end());
    }

    void TakePlan(std::string_view line)
    {
        // A line whose id or row is not a number is dropped entirely. Otherwise the four vectors
        // grow together, so a step's index is the same in each.
        const auto id = NumberOf(Field(line, 1));
        const auto row = NumberOf(Field(line, 2));
        if (!id || !row)
            return;
        // The first kept step decides: id 0 starts positional numbering. Each later step keeps it
        // only while its id equals its index, so ids 0, 1, 3 end it at the third step.
        if (Ids.empty() && !Positional) {
            Positional = *id == 0;
        }
        if (Positional && *id != Rows.size())
            Positional = false;
        Ids.push_back(*id);
        Rows.push_back(*row);
        Done.push_back(false);
        WentBack.push_back(false);
        // The folders are wanted only where a journal names no roots: how many, and a few by name
        // in the order they come. The plan names each folder's renames one after the other.
        const std::string_view folder = Field(line, 3);
        // A run of lines in one folder is looked at only at its first line. Folders still counts a
        // folder that comes back later only once.
        if (Tally.Roots.empty() && folder != LastFolder) {
            LastFolder = std::string(folder);
            // A folder field that UnescapeName rejects is neither counted nor listed.
            const auto path = UnescapeName(folder);
            if (path && Folders.insert(*path).second && Tally.Folders.size() < TalliedFolders)
                Tally.Folders.push_back(*path);
        }
    }

    // Marks the step a record names in `marks`.
    void TakeDone(std::string_view line, std::vector<bool>& marks)
    {
        const auto id = NumberOf(Field(line, 1));
        if (!id)
            return;
        // With positional ids the id is the index itself; an id past the steps read so far is
        // ignored.
        if (Positional) {
            if (*id < marks.size())
                marks[*id] = true;
            return;
        }
        // Without positional ids, the first record builds the (id, index) pairs once and frees
        // Ids; every later lookup is a binary search.
        if (SortedIds.empty() && !Ids.empty()) {
            SortedIds.reserve(Ids.size());
            for (std::size_t step = 0; step < Ids.size(); ++step)
                SortedIds.emplace_back(Ids[step], step);
            std::sort(SortedIds.begin(), SortedIds.end());
            Ids = {};
        }
        // Searching for (id, 0) lands on the first pair with that id, so when an id repeats, the
        // earliest step with it is marked.
        const auto found = std::lower_bound(
            SortedIds.begin(), SortedIds.end(), std::pair<std::uint64_t, std::size_t>(*id, 0));
        if (found != SortedIds.end() && found->first == *id)
            marks[found->second] = true;
    }

    JournalTally Tally;
    std::string Header;
    // The start of a line whose newline has not arrived yet.
    std::string Partial;
    bool First = true;
    // Set by the first record line; from then on unknown lines are no longer tried as header
    // lines.
    bool SeenRecord = false;
    // An apply numbers its steps 0, 1, 2 ...: its ids are their positions and need no look-up.
    bool Positional = false;
    // Plan step ids in plan order, emptied once SortedIds is built.
    std::vector<std::uint64_t> Ids;
    std::vector<std::pair<std::uint64_t, std::size_t>> SortedIds;
    std::vector<std::uint64_t> Rows;
    std::vector<bool> Done;
    // Steps that failed and put their entry back under the name it had before its first step.
    std::vector<bool> WentBack;
    // Every distinct unescaped folder, counted for FolderCount.
    std::set<std::string> Folders;
    // Escaped folder field of the last plan line, compared before any unescaping.
    std::string LastFolder;
};

} // namespace

// An open failure is passed on unchanged; a read failure becomes a message naming the path. Only a
// fully read file is tallied.
Result<JournalTally> ReadJournalTally(const ShelvedJournal& journal)
{
    const std::string path = journal.Path();
    const Result<FileDescriptor> file = OpenJournalText(path);
    if (!file)
        return Result<JournalTally>::Failure(file.Error());
    Tallier tallier;
    if (const std::error_code error = ReadInPieces(
            file.Value().Get(), [&tallier](std::string_view piece) { tallier.Feed(piece); }))
        return Result<JournalTally>::Failure(FileErrorText("无法读取重命名日志", path, error));
    return tallier.Finish();
}

} // namespace talvik
