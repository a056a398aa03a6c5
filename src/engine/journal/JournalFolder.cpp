/*
 * Names, lists, opens and removes the files of the journal folder. SplitName parses file names and
 * ListJournals sorts them by sequence. OpenJournalText admits a file for a full read, which
 * ReadJournal streams through ReadInPieces into JournalParser, while ReadJournalSummary reads only
 * a journal's first 4096 and last 64 bytes. Pruning and the removal of leftover temporaries pass
 * over files a running program still holds or made.
 */
#include "engine/journal/JournalFolder.h"

#include "engine/journal/JournalTrust_p.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"
#include "platform/FolderListing.h"
#include "platform/PathText.h"
#include "platform/TemporaryEntry.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

constexpr std::string_view NameEnd = ".txt";
// A journal is marked as kept by an empty file beside it, named like the journal with this added.
constexpr std::string_view KeptMark = ".kept";
// No journal comes near this: a million renames take about a hundred megabytes.
constexpr std::uint64_t MaxJournalBytes = std::uint64_t(4) << 30;
// The header lines must fit in the first 4096 bytes to be summarised; the 64-byte tail has to hold
// "\nend\n" and the "left" line just before it.
constexpr std::size_t SummaryHeadBytes = 4096;
constexpr std::size_t SummaryTailBytes = 64;
// The version line must end within the first 64 bytes for OpenJournalText to accept the file.
constexpr std::size_t SummaryFirstLineBytes = 64;
// A file system may keep the last part of a file in its inode or round its blocks down: a few
// kilobytes less on the disk than the file's size is no hole.
constexpr std::uint64_t SparseSlack = 64 * 1024;

// Retries a read cut short by a signal; any other failure returns -1 with errno set, and a short
// count is left to the caller.
ssize_t ReadAt(int descriptor, char* buffer, std::size_t size, off_t offset)
{
    ssize_t count = 0;
    do
        count = pread(descriptor, buffer, size, offset);
    while (count < 0 && errno == EINTR);
    return count;
}

struct NameParts {
    std::uint64_t Sequence = 0;
    JournalKind Kind = JournalKind::Rename;
};

// "<digits>-<kind>.txt", and nothing else.
std::optional<NameParts> SplitName(std::string_view name)
{
    const std::size_t dash = name.find('-');
    // At most 19 digits keeps the sequence, 9999999999999999999 at most, within 64 bits. Since the
    // name ends with ".txt" and the dash lies before it, the kind's length below cannot underflow.
    if (dash == 0 || dash == std::string_view::npos || dash > 19 || !name.ends_with(NameEnd))
        return std::nullopt;
    NameParts parts;
    for (const char digit : name.substr(0, dash)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        // Example: "00000012-" gives 12; leading zeros add nothing.
        parts.Sequence = parts.Sequence * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    const std::string_view kind = name.substr(dash + 1, name.size() - dash - 1 - NameEnd.size());
    for (const JournalKind known : { JournalKind::Rename, JournalKind::Copy, JournalKind::Undo }) {
        if (kind == KindText(known)) {
            parts.Kind = known;
            return parts;
        }
    }
    return std::nullopt;
}

} // namespace

std::string DefaultJournalFolder()
{
    const std::string base = UserBaseFolder("XDG_STATE_HOME", "/.local/state");
    return base.empty() ? std::string() : JoinPath(base, "talvik");
}

std::string JournalFileName(std::uint64_t sequence, JournalKind kind)
{
    // %08llu pads to at least eight digits and grows past them; 32 bytes hold the 20 digits of the
    // largest value and the dash. Sequence 12 gives "00000012-".
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08llu-", static_cast<unsigned long long>(sequence));
    return digits + std::string(KindText(kind)) + std::string(NameEnd);
}

std::optional<std::uint64_t> SequenceOfName(std::string_view name)
{
    const auto parts = SplitName(name);
    return parts ? std::optional(parts->Sequence) : std::nullopt;
}

std::optional<JournalKind> KindOfName(std::string_view name)
{
    const auto parts = SplitName(name);
    return parts ? std::optional(parts->Kind) : std::nullopt;
}

bool IsApplyName(std::string_view name)
{
    const auto kind = KindOfName(name);
    // An empty kind compares unequal to both, so a name that is no journal's is no apply.
    return kind == JournalKind::Rename || kind == JournalKind::Copy;
}

std::vector<JournalFile> ListJournals(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    // A folder that cannot be read has no journals to offer; what was read is still used.
    static_cast<void>(ListFolder(folder, FinalLink::Follow, entries));
    std::vector<JournalFile> journals;
    // Only regular entries named like a journal count; each sequence is parsed once here and kept.
    for (const FolderEntry& entry : entries)
        if (const auto sequence = SequenceOfName(entry.Name);
            sequence && entry.Kind == EntryKind::File)
            journals.push_back({ *sequence, entry.Name });
    std::sort(journals.begin(), journals.end(), [](const JournalFile& a, const JournalFile& b) {
        // Files with the same sequence are ordered by name, so every listing gives the same order.
        return a.Sequence != b.Sequence ? a.Sequence < b.Sequence : a.Name < b.Name;
    });
    return journals;
}

std::string ShelvedJournal::Path() const
{
    return JoinPath(Folder, Name);
}

Result<FileDescriptor> OpenJournalText(const std::string& path)
{
    // The checks below run in this order and stop at the first failure, so an untrusted file is
    // never inspected further.
    Result<FileDescriptor> file = OpenTrustedJournal(path);
    if (!file)
        return file;
    const std::string refused = "不是重命名日志, 未使用: " + path + " (";
    struct stat status { };
    if (fstat(file.Value().Get(), &status) != 0)
        return Result<FileDescriptor>::Failure(FileErrorText("无法读取重命名日志", path, errno));
    if (static_cast<std::uint64_t>(status.st_size) > MaxJournalBytes)
        return Result<FileDescriptor>::Failure(refused + "文件过大)");
    // A journal is written line after line, so every byte of it is on the disk; a file with
    // holes was made some other way. Room kept ahead for records only adds blocks.
    const auto stored = static_cast<std::uint64_t>(status.st_blocks) * 512;
    // Example: a 1,000,000-byte file with 1000 blocks has 512,000 bytes stored; 512,000 + 65,536
    // is under its size, so it is refused.
    if (stored + SparseSlack < static_cast<std::uint64_t>(status.st_size))
        return Result<FileDescriptor>::Failure(refused + "文件中有空洞)");
    char head[SummaryFirstLineBytes];
    const ssize_t count = ReadAt(file.Value().Get(), head, sizeof head, 0);
    const std::string_view first(head, count > 0 ? static_cast<std::size_t>(count) : 0);
    // The first line alone, newline included, must parse as a journal; a failed or empty read
    // finds no newline and is refused.
    if (first.find('\n') == std::string_view::npos
        || !ParseJournal(first.substr(0, first.find('\n') + 1)))
        return Result<FileDescriptor>::Failure(refused + "第一行不是日志的版本行)");
    return file;
}

std::error_code ReadInPieces(int file, const TextPiece& take)
{
    constexpr std::size_t PieceBytes = 1 << 20;
    // One 1 MiB buffer is reused for every read, so each view handed to take is valid only during
    // that call.
    std::string piece(PieceBytes, '\0');
    for (off_t offset = 0;;) {
        const ssize_t count = ReadAt(file, piece.data(), piece.size(), offset);
        if (count < 0)
            return LastSystemError();
        // A read of zero bytes is the end of the file.
        if (count == 0)
            return {};
        take(std::string_view(piece.data(), static_cast<std::size_t>(count)));
        offset += count;
    }
}

Result<ParsedJournal> ReadJournal(const ShelvedJournal& journal)
{
    const std::string path = journal.Path();
    const Result<FileDescriptor> file = OpenJournalText(path);
    if (!file)
        return Result<ParsedJournal>::Failure(file.Error());
    JournalParser parser;
    if (const std::error_code error = ReadInPieces(
            file.Value().Get(), [&parser](std::string_view piece) { parser.Feed(piece); }))
        return Result<ParsedJournal>::Failure(FileErrorText("无法读取重命名日志", path, error));
    auto parsed = parser.Finish();
    if (!parsed)
        return Result<ParsedJournal>::Failure(parsed.Error() + ": " + path);
    return parsed;
}

JournalSummary ReadJournalSummary(const ShelvedJournal& journal)
{
    JournalSummary summary;
    // A journal that is not ours tells nothing: it could claim to have undone one of ours.
    const Result<FileDescriptor> opened = OpenTrustedJournal(journal.Path());
    struct stat status { };
    // An untrusted or unstatable journal gives the empty summary: no kind, not ended.
    if (!opened || fstat(opened.Value().Get(), &status) != 0)
        return summary;
    const FileDescriptor& file = opened.Value();
    std::string head(SummaryHeadBytes, '\0');
    const ssize_t count = ReadAt(file.Get(), head.data(), head.size(), 0);
    head.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    // The header lines come first; the plan after them is not needed here.
    head.resize(head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1);
    if (const auto parsed = ParseJournal(head)) {
        summary.Kind = parsed.Value().Kind;
        summary.Undoes = parsed.Value().Undoes;
    }
    char tail[SummaryTailBytes];
    // For a file under 64 bytes the tail starts at 0 and is the whole file.
    const off_t tailAt = std::max<off_t>(0, status.st_size - static_cast<off_t>(sizeof tail));
    const ssize_t tailCount = ReadAt(file.Get(), tail, sizeof tail, tailAt);
    std::string_view last(tail, tailCount > 0 ? static_cast<std::size_t>(tailCount) : 0);
    // The end must follow a newline, so a file that is only "end\n" does not count as ended.
    summary.EndsWithEnd = last.ends_with("\nend\n");
    if (summary.EndsWithEnd) {
        // An undo's "left" line stands just before its end.
        last.remove_suffix(5);
        const std::size_t lineStart = last.rfind('\n');
        if (lineStart != std::string_view::npos) {
            // The version line is put in front so the parser accepts the lone line; a line longer
            // than the window has no newline before it and is never parsed.
            const std::string line
                = "talvik-journal\t3\n" + std::string(last.substr(lineStart + 1)) + "\n";
            if (const auto parsed = ParseJournal(line); parsed && parsed.Value().Left)
                summary.Left = parsed.Value().Left;
        }
    }
    return summary;
}

void RemoveLeftoverTemporaries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    static_cast<void>(ListFolder(folder, FinalLink::Follow, entries));
    for (const FolderEntry& entry : entries) {
        const auto maker = TemporaryEntryMaker(entry.Name);
        // Only regular files whose name gives a maker process no longer running are removed;
        // unlink failures are ignored.
        if (maker && entry.Kind == EntryKind::File && !ProcessIsRunning(*maker))
            unlink(JoinPath(folder, entry.Name).c_str());
    }
}

void PruneJournals(const std::string& folder, std::size_t keep)
{
    RemoveLeftoverTemporaries(folder);
    const std::vector<JournalFile> journals = ListJournals(folder);
    std::vector<std::uint64_t> applies;
    for (const JournalFile& journal : journals)
        if (IsApplyName(journal.Name))
            applies.push_back(journal.Sequence);
    if (applies.size() <= keep)
        return;
    // Example: with applies at sequences 1 to 25 and keep 20, oldestKept is applies[5], sequence
    // 6, so sequences 1 to 5 go.
    const std::uint64_t oldestKept = applies[applies.size() - keep];
    for (const JournalFile& journal : journals) {
        // Any journal older than the oldest kept apply goes, whatever its kind; a newer undo still
        // goes when the apply it undoes is older.
        bool old = journal.Sequence < oldestKept;
        if (!old && KindOfName(journal.Name) == JournalKind::Undo) {
            // An undo whose summary names no journal, such as one not this user's own, is kept.
            const auto undone = SequenceOfName(ReadJournalSummary({ folder, journal.Name }).Undoes);
            old = undone && *undone < oldestKept;
        }
        const std::string path = ShelvedJournal { folder, journal.Name }.Path();
        if (!old || IsLockedElsewhere(path))
            continue;
        // A journal that cannot be removed now is tried again after the next apply.
        unlink(path.c_str());
        unlink((path + std::string(KeptMark)).c_str());
    }
}

Result<void> KeepWithoutUndo(const ShelvedJournal& journal)
{
    // Only a journal's own name passes, so no path can steer the mark into another folder.
    if (!SequenceOfName(journal.Name))
        return Result<void>::Failure("不是重命名日志的名字: " + journal.Name);
    const std::string path = journal.Path() + std::string(KeptMark);
    const FileDescriptor mark(
        open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!mark.Valid())
        return Result<void>::Failure(FileErrorText("无法标记重命名日志", path, errno));
    return {};
}

bool IsKeptWithoutUndo(const ShelvedJournal& journal)
{
    struct stat status { };
    // lstat: any entry at the mark's path counts, a symlink included, without following it.
    return lstat((journal.Path() + std::string(KeptMark)).c_str(), &status) == 0;
}

} // namespace talvik
