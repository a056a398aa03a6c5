#include "engine/translation/TranslateRows_p.h"

#include "engine/translation/JobPacing_p.h"
#include "engine/translation/TranslationBlock.h"
#include "platform/TextEncoding.h"

#include <optional>
#include <vector>

namespace talvik {

namespace {

// Rows are read, and looked up in the memory, this many at a time.
constexpr std::size_t ChunkRows = JobBlockRows;

// Counts rows written with a result as the list shows them: red ones failed; the others have
// their translation (a blank name its empty one), or are left as they are, as a name that is not
// UTF-8 and so no text to convert.
void CountWritten(RunCounts& counts, const std::vector<RowUpdate>& updates)
{
    for (const RowUpdate& update : updates) {
        if (update.StatusColour == TextColour::Red)
            ++counts.Failed;
        else if (update.StatusColour == TextColour::Black)
            ++counts.Translated;
    }
}

// The rows of one list generation, chunk by chunk: each chunk is looked up in the memory, and the
// names the memory does not know go on into blocks for the service.
class RowsPass {
public:
    RowsPass(JobShared& job, FileList& list, ListGeneration generation, const RunOrder& order,
        RunCounts& counts)
        : Job(job)
        , List(list)
        , Generation(generation)
        , Order(order)
        , Scope { order.Languages.From, order.Languages.To, order.Service->Keyword() }
        , Counts(counts)
        , Memory(order.Memory ? order.Memory->Get() : nullptr)
        , Pause(RequestPause(order.Service->Limits().RequestsPerSecond))
        , Block(order.Service->Limits())
    {
    }

    RunEnd Run();
    // A stop came before the block's rows got their results: they show what they showed before.
    RunEnd GiveUpBlock();

private:
    // Reads the rows of a chunk; nothing when the run goes on, else how it ended.
    std::optional<RunEnd> ReadChunk(
        std::size_t first, std::size_t last, std::vector<BlockRow>& rows);
    // Writes the rows the memory answered and forgets them; false when the list is gone.
    bool WriteAnswered(std::vector<RowUpdate>& answered);
    // The memory's answers for the chunk's names; none for a name it does not know.
    std::vector<std::optional<MemoryAnswer>> Remembered(const std::vector<BlockRow>& rows);
    // Sends the block and writes its rows; nothing when the run goes on, else how it ended.
    std::optional<RunEnd> SendBlock(std::size_t lastRow, bool lastOfList);
    // Keeps what the service gave in the memory; a memory that cannot be written is noted once.
    void Remember(const std::vector<RowUpdate>& updates);
    // The block's request, sent again while the provider says the failure may pass, as long as
    // no stop comes.
    ProviderReply Request();
    // Waits as long as planned, or less when a stop comes; true when a stop came.
    bool WaitOrStop(std::chrono::milliseconds planned);
    void ReportProgress(std::size_t lastRow);

    JobShared& Job;
    FileList& List;
    const ListGeneration Generation;
    const RunOrder& Order;
    const MemoryScope Scope;
    RunCounts& Counts;
    TranslationMemory* const Memory;
    const std::chrono::milliseconds Pause;
    TranslationBlock Block;
};

RunEnd RowsPass::Run()
{
    const std::size_t count = List.Count();
    if (List.Generation() != Generation)
        return RunEnd::ListGone;
    std::vector<BlockRow> rows;
    for (std::size_t first = 1; first <= count; first += ChunkRows) {
        const std::size_t last = std::min(count, first + ChunkRows - 1);
        if (const std::optional<RunEnd> end = ReadChunk(first, last, rows))
            return *end;
        const std::vector<std::optional<MemoryAnswer>> remembered = Remembered(rows);
        std::vector<RowUpdate> answered;
        for (std::size_t at = 0; at < rows.size(); ++at) {
            if (remembered[at]) {
                const bool hand = remembered[at]->Hand;
                answered.push_back({ rows[at].Row, hand ? StatusRememberedHand : StatusRemembered,
                    TextColour::Black, remembered[at]->Translation,
                    hand ? TranslationOrigin::RememberedHand : TranslationOrigin::Remembered });
                continue;
            }
            BlockRow& next = rows[at];
            // The memory's answers show before the block's request and pause, and stay shown
            // when a stop comes in them: the progress after the block counts them.
            if (!Block.Fits(next)) {
                if (!WriteAnswered(answered))
                    return RunEnd::ListGone;
                if (const std::optional<RunEnd> end = SendBlock(next.Row - 1, false))
                    return *end;
            }
            if (!List.WriteStatus(Generation, next.Row, StatusTranslating, TextColour::Black))
                return RunEnd::ListGone;
            Block.Add(std::move(next));
            if (Block.Size() == JobBlockRows) {
                if (!WriteAnswered(answered))
                    return RunEnd::ListGone;
                if (const std::optional<RunEnd> end
                    = SendBlock(rows[at].Row, rows[at].Row == count))
                    return *end;
            }
        }
        const bool answeredLast = !answered.empty();
        if (!WriteAnswered(answered))
            return RunEnd::ListGone;
        // Rows answered by the memory after the last block move the progress on, unless a block
        // still waits for the service: progress counts only rows that have their results.
        if (answeredLast && Block.Size() == 0)
            ReportProgress(last);
    }
    if (Block.Size() != 0) {
        if (const std::optional<RunEnd> end = SendBlock(count, true))
            return *end;
    }
    if (Memory != nullptr)
        static_cast<void>(Memory->SaveLastUse());
    return RunEnd::Finished;
}

std::optional<RunEnd> RowsPass::ReadChunk(
    std::size_t first, std::size_t last, std::vector<BlockRow>& rows)
{
    rows.clear();
    for (std::size_t row = first; row <= last; ++row) {
        // Only a look: the check costs nothing while no stop is asked for.
        if (Job.StopEvent.IsSet())
            return GiveUpBlock();
        // Every step on the list names its generation: once the list has been cleared or
        // replaced, the pass ends here instead of sending names of a list that is gone.
        const std::optional<FileEntry> entry = List.Read(Generation, row);
        if (!entry)
            return RunEnd::ListGone;
        rows.push_back(TranslationBlock::Prepare(row, *entry));
    }
    return std::nullopt;
}

std::vector<std::optional<MemoryAnswer>> RowsPass::Remembered(const std::vector<BlockRow>& rows)
{
    std::vector<std::optional<MemoryAnswer>> remembered(rows.size());
    if (Memory == nullptr)
        return remembered;
    std::vector<std::string> lines;
    std::vector<std::size_t> asked;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at].Sent()) {
            lines.push_back(rows[at].Line);
            asked.push_back(at);
        }
    }
    if (lines.empty())
        return remembered;
    auto found = Memory->Lookup(Scope, lines);
    if (!found) {
        // The service answers what the memory cannot.
        Order.Memory->Note(found.Error());
        return remembered;
    }
    for (std::size_t at = 0; at < asked.size(); ++at)
        remembered[asked[at]] = std::move(found.Value()[at]);
    return remembered;
}

bool RowsPass::WriteAnswered(std::vector<RowUpdate>& answered)
{
    const bool written = answered.empty() || List.WriteRows(Generation, answered);
    if (written)
        Counts.Remembered += answered.size();
    answered.clear();
    return written;
}

std::optional<RunEnd> RowsPass::SendBlock(std::size_t lastRow, bool lastOfList)
{
    // A block of blank names only has nothing for the service to translate.
    if (Block.Names().empty()) {
        const std::vector<RowUpdate> blanks = Block.Translated({});
        if (!List.WriteRows(Generation, blanks))
            return RunEnd::ListGone;
        CountWritten(Counts, blanks);
        Block.Clear();
        ReportProgress(lastRow);
        return std::nullopt;
    }

    const ProviderReply reply = Request();
    if (reply.IsCancelled())
        return GiveUpBlock();
    const std::vector<RowUpdate> updates
        = reply.Failed() ? Block.Failed(reply.Error->Text) : Block.Translated(reply.Names);
    if (!List.WriteRows(Generation, updates))
        return RunEnd::ListGone;
    CountWritten(Counts, updates);
    if (!reply.Failed())
        Remember(updates);
    Block.Clear();
    const bool stopped = WaitOrStop(lastOfList ? PauseAfterLastRequest : Pause);
    ReportProgress(lastRow);
    if (stopped)
        return RunEnd::Stopped;
    return std::nullopt;
}

void RowsPass::Remember(const std::vector<RowUpdate>& updates)
{
    if (Memory == nullptr)
        return;
    std::vector<std::pair<std::string, std::string>> learnt;
    for (const RowUpdate& update : updates) {
        const BlockRow* row = Block.RowOf(update.Row);
        if (row != nullptr && row->Sent() && update.Origin == TranslationOrigin::Service
            && update.TranslatedName)
            learnt.emplace_back(row->Line, *update.TranslatedName);
    }
    if (auto stored = Memory->StoreService(Scope, learnt); !stored)
        Order.Memory->Note(stored.Error());
}

ProviderReply RowsPass::Request()
{
    for (std::size_t attempt = 0;; ++attempt) {
        ProviderReply reply
            = Order.Service->Translate(Block.Names(), Order.Languages, &Job.StopEvent);
        if (!reply.Failed() || !reply.Error->Passing || attempt == RetryWaits.size())
            return reply;
        if (WaitOrStop(RetryWait(attempt, reply.Error->RetryAfter)))
            return ProviderReply::Failure(ProviderError::Cancelled());
    }
}

bool RowsPass::WaitOrStop(std::chrono::milliseconds planned)
{
    const std::chrono::milliseconds length
        = Job.Timing.AdjustWait ? Job.Timing.AdjustWait(planned) : planned;
    return Job.StopEvent.WaitFor(length);
}

RunEnd RowsPass::GiveUpBlock()
{
    // A list that has changed since refuses the write; its rows are not ours any more.
    static_cast<void>(List.WriteRows(Generation, Block.Restored()));
    Block.Clear();
    return RunEnd::Stopped;
}

void RowsPass::ReportProgress(std::size_t lastRow)
{
    if (Job.Progress)
        Job.Progress(JobProgressMessage { Generation, lastRow });
}

// A row's result of a local conversion. A name that is not UTF-8 is no text to convert: its
// row says so in grey and gets no converted name, so the file keeps its name.
RowUpdate ConvertedRow(LocalConverter& converter, std::size_t row, const FileEntry& entry)
{
    if (!IsValidUtf8(entry.OldName))
        return { row, StatusNotUtf8, TextColour::Grey, std::string() };
    // The text the window shows for the name, as a service run would send it.
    const BlockRow prepared = TranslationBlock::Prepare(row, entry);
    return { row, StatusTranslated, TextColour::Black,
        prepared.Sent() ? converter.Convert(prepared.Line).value_or(std::string())
                        : std::string() };
}

// The rows of one list generation converted on this machine, a chunk at a time: no requests, no
// pauses, the same statuses and progress as a run of the service.
RunEnd ConvertRows(JobShared& job, FileList& list, ListGeneration generation,
    const LocalOrder& local, JobOutcome& outcome)
{
    LocalSetup setup;
    setup.Style = local.Style;
    auto converter = LocalConverter::Make(local.Target, setup);
    if (!converter) {
        outcome.Failure = converter.Error();
        return RunEnd::Stopped;
    }
    const std::size_t count = list.Count();
    if (list.Generation() != generation)
        return RunEnd::ListGone;
    std::vector<RowUpdate> updates;
    for (std::size_t first = 1; first <= count; first += ChunkRows) {
        const std::size_t last = std::min(count, first + ChunkRows - 1);
        updates.clear();
        for (std::size_t row = first; row <= last; ++row) {
            if (job.StopEvent.IsSet())
                break;
            const std::optional<FileEntry> entry = list.Read(generation, row);
            if (!entry)
                return RunEnd::ListGone;
            updates.push_back(ConvertedRow(converter.Value(), row, *entry));
        }
        if (!list.WriteRows(generation, updates))
            return RunEnd::ListGone;
        CountWritten(outcome.Counts, updates);
        if (job.StopEvent.IsSet())
            return RunEnd::Stopped;
        if (job.Progress)
            job.Progress(JobProgressMessage { generation, last });
    }
    return RunEnd::Finished;
}

} // namespace

RunEnd TranslateRows(
    JobShared& job, const JobGrid& grid, const RunOrder& order, JobOutcome& outcome)
{
    if (!grid.List)
        return RunEnd::Finished;
    if (order.Local)
        return ConvertRows(job, *grid.List, grid.Generation, *order.Local, outcome);
    if (!order.Service)
        return RunEnd::Finished;
    // A language the provider lacks fails the run before a row is touched or a name sent.
    if (auto codes = order.Service->MapLanguages(order.Languages); !codes) {
        outcome.Failure = codes.Error();
        return RunEnd::Stopped;
    }
    // The user's corrections typed before the run count in it.
    if (order.Memory)
        order.Memory->StoreCorrections();
    RowsPass pass(job, *grid.List, grid.Generation, order, outcome.Counts);
    try {
        return pass.Run();
    } catch (...) {
        // Out of memory in the middle of a block: its rows must not stay at "翻译...".
        try {
            pass.GiveUpBlock();
        } catch (...) {
        }
        throw;
    }
}

} // namespace talvik
