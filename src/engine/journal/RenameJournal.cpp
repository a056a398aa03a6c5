#include "engine/journal/RenameJournal.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTrust_p.h"
#include "engine/journal/PlanIdentities_p.h"
#include "platform/EntryQuery.h"
#include "platform/FileErrorText.h"
#include "platform/FileLock.h"
#include "platform/FolderSync.h"
#include "platform/PrivateFolder.h"
#include "platform/TemporaryEntry.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

// How often the records written so far are sent on to the disk while renaming. Waiting for them
// (fdatasync) would make the file system commit the renames' own changes with them, which nearly
// doubled the time of a large apply; so the writing is only started, and the wait is at Finish.
// Records a power cut loses are judged from the disk by the undo.
constexpr auto WritebackInterval = std::chrono::seconds(1);

// Room kept on the disk for the records, so a nearly full disk stops an apply before it starts
// rather than half way. A record line takes less than this for any plan that fits in memory.
constexpr off_t RecordRoom = 32;

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    char text[32] = "";
    if (gmtime_r(&now, &parts) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::uint64_t NextSequence(const std::string& folder)
{
    const std::vector<JournalFile> journals = ListJournals(folder);
    return journals.empty() ? 1 : journals.back().Sequence + 1;
}

// Writes the journal's head to a new hidden file in the folder, locked and flushed to the disk,
// with room kept for the records to come.
Result<FileDescriptor> WriteHead(const std::string& folder, const JournalHeader& header,
    const std::vector<JournalEntry>& entries, std::string& temporary)
{
    FileDescriptor file;
    const std::error_code created = CreateTemporaryBeside(
        ShelvedJournal { folder, "journal" }.Path(),
        [&file](const std::string& name) {
            file = FileDescriptor(
                open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
            return file.Valid() ? std::error_code() : LastSystemError();
        },
        temporary);
    if (created)
        return Result<FileDescriptor>::Failure(FileErrorText(
            "无法创建重命名日志", ShelvedJournal { folder, "journal" }.Path(), created));
    std::error_code error = TryLockExclusive(file.Get());
    off_t written = 0;
    if (!error)
        error = WriteJournalHead(header, entries, [&](std::string_view piece) {
            written += static_cast<off_t>(piece.size());
            return WriteAll(file.Get(), piece);
        });
    const off_t room = static_cast<off_t>(entries.size()) * RecordRoom + RecordRoom;
    if (!error && fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, written, room) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        error = LastSystemError();
    if (!error && fsync(file.Get()) != 0)
        error = LastSystemError();
    if (error) {
        unlink(temporary.c_str());
        return Result<FileDescriptor>::Failure(
            FileErrorText("无法写入重命名日志", temporary, error));
    }
    return file;
}

// Gives the hidden file the next journal name, without ever taking a name that is in use.
Result<std::string> LinkUnderNextName(
    const std::string& folder, const std::string& temporary, JournalKind kind)
{
    std::uint64_t sequence = NextSequence(folder);
    for (int attempt = 0; attempt < 1000; ++attempt, ++sequence) {
        const std::string name = JournalFileName(sequence, kind);
        if (link(temporary.c_str(), ShelvedJournal { folder, name }.Path().c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return Result<std::string>::Failure(
                FileErrorText("无法创建重命名日志", ShelvedJournal { folder, name }.Path(), errno));
    }
    return Result<std::string>::Failure(FileErrorText("无法创建重命名日志", folder, EEXIST));
}

} // namespace

Result<RenameJournal> RenameJournal::Begin(const std::string& folder, JournalKind kind,
    std::vector<JournalEntry> steps, const std::vector<std::string>& roots)
{
    if (kind == JournalKind::Undo)
        return Result<RenameJournal>::Failure("撤销的日志由 BeginUndo 开始");
    const std::string started = UtcNow();
    return Create(folder, { kind, started, {}, roots }, IdentifyPlan(std::move(steps)));
}

Result<RenameJournal> RenameJournal::BeginUndo(
    const std::string& folder, const std::string& applyName, std::vector<JournalEntry> entries)
{
    return Create(folder, { JournalKind::Undo, UtcNow(), applyName, {} }, std::move(entries));
}

Result<RenameJournal> RenameJournal::Create(
    const std::string& folder, JournalHeader header, std::vector<JournalEntry> entries)
{
    if (folder.empty())
        return Result<RenameJournal>::Failure("找不到保存重命名日志的文件夹 (没有主文件夹)");
    std::string failedPath;
    if (const std::error_code error = MakePrivateFolder(folder, failedPath))
        return Result<RenameJournal>::Failure(
            FileErrorText("无法创建重命名日志文件夹", failedPath, error.value()));
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<RenameJournal>::Failure(trusted.Error());

    const JournalKind kind = header.Kind;
    std::string temporary;
    auto file = WriteHead(folder, header, entries, temporary);
    if (!file)
        return Result<RenameJournal>::Failure(file.Error());
    auto name = LinkUnderNextName(folder, temporary, kind);
    unlink(temporary.c_str());
    if (!name)
        return Result<RenameJournal>::Failure(name.Error());
    if (const std::error_code error = SyncFolder(folder)) {
        unlink(ShelvedJournal { folder, name.Value() }.Path().c_str());
        return Result<RenameJournal>::Failure(
            FileErrorText("无法写入重命名日志", folder, error.value()));
    }
    if (kind != JournalKind::Undo) {
        PruneJournals(folder, KeptApplies);
        // Entries made after the apply's first rename, such as a file written where a renamed
        // one was, must be stamped later than the journal was, so the undo can tell them from the
        // entries the apply renamed.
        if (EntryInfo journalFile; !QueryOpenEntry(file.Value().Get(), journalFile))
            WaitUntilStampsPass(journalFile.Birth);
    }

    RenameJournal journal;
    journal.Path = ShelvedJournal { folder, name.Value() }.Path();
    journal.FileName = std::move(name.Value());
    journal.File = std::move(file.Value());
    journal.Recorded.assign(entries.size(), false);
    journal.Entries = std::move(entries);
    journal.LastWriteback = std::chrono::steady_clock::now();
    return journal;
}

Result<void> RenameJournal::Done(std::size_t position)
{
    if (position < Entries.size())
        DoneLine(Line, Entries[position].Id);
    return Record(position);
}

Result<void> RenameJournal::Failed(std::size_t position, int error)
{
    if (error <= 0)
        error = EIO;
    if (position < Entries.size())
        FailedLine(Line, Entries[position].Id, error);
    return Record(position);
}

Result<void> RenameJournal::Skipped(std::size_t position)
{
    if (position < Entries.size())
        SkippedLine(Line, Entries[position].Id);
    return Record(position);
}

Result<void> RenameJournal::WentBack(std::size_t position, int error)
{
    if (position < Entries.size())
        WentBackLine(Line, Entries[position].Id, error > 0 ? error : EIO);
    return Record(position);
}

Result<void> RenameJournal::Blocked(std::size_t position, int error)
{
    if (position < Entries.size())
        BlockedLine(Line, Entries[position].Id, error > 0 ? error : EIO);
    return Record(position);
}

Result<void> RenameJournal::Flush()
{
    if (auto writable = Writable(); !writable)
        return writable;
    return Pending.empty() ? Result<void>() : WritePending();
}

RenameJournal::~RenameJournal()
{
    // The last records go out on a best effort: a journal dropped without its end is judged from
    // the disk by the undo anyway.
    if (File.Valid() && !Finished && WriteError.empty() && !Pending.empty())
        static_cast<void>(WriteAll(File.Get(), Pending));
}

Result<void> RenameJournal::Record(std::size_t position)
{
    if (position >= Entries.size() || Recorded[position])
        return Result<void>::Failure(
            "重命名日志中没有这一项, 或已记录过: " + std::to_string(position));
    if (auto writable = Writable(); !writable)
        return writable;
    Pending += Line;
    Recorded[position] = true;
    if (++PendingCount < RecordsPerWrite)
        return {};
    return WritePending();
}

Result<void> RenameJournal::WritePending()
{
    auto appended = Append(Pending);
    Pending.clear();
    PendingCount = 0;
    if (!appended)
        return appended;
    const auto now = std::chrono::steady_clock::now();
    if (now - LastWriteback >= WritebackInterval) {
        LastWriteback = now;
        // Only a start: a file system that cannot do it writes the records back in its own time.
        sync_file_range(File.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return {};
}

Result<void> RenameJournal::Writable() const
{
    if (!WriteError.empty())
        return Result<void>::Failure(WriteError);
    if (Finished || !File.Valid())
        return Result<void>::Failure("重命名日志已结束: " + Path);
    return {};
}

Result<void> RenameJournal::Append(std::string_view text)
{
    if (auto writable = Writable(); !writable)
        return writable;
    if (const std::error_code error = WriteAll(File.Get(), text)) {
        // A part of a line may have reached the file: anything written after it could join up
        // with it, so nothing more is.
        WriteError = FileErrorText("无法写入重命名日志", Path, error);
        return Result<void>::Failure(WriteError);
    }
    return {};
}

Result<void> RenameJournal::Finish(std::optional<std::size_t> left)
{
    if (left) {
        LeftLine(Line, *left);
        Pending += Line;
    }
    Pending += EndLine;
    auto appended = WritePending();
    if (!appended)
        return appended;
    Finished = true;
    // Gives back the room kept for records that were not needed: cutting a file to its own size
    // does that. Failing leaves only that room behind.
    struct stat status { };
    if (fstat(File.Get(), &status) == 0) {
        [[maybe_unused]] const int trimmed = ftruncate(File.Get(), status.st_size);
    }
    const bool synced = fdatasync(File.Get()) == 0;
    const int error = errno;
    File = FileDescriptor();
    if (!synced)
        return Result<void>::Failure(FileErrorText("无法写入重命名日志", Path, error));
    return {};
}

} // namespace talvik
