#include "engine/translation/TranslateRows.h"

#include "engine/translation/JobPacing.h"
#include "engine/translation/TranslationBlock.h"
#include "service/TranslateText.h"

#include <optional>
#include <vector>

namespace talvik {

namespace {

// The rows of one list generation, block by block.
class RowsPass {
public:
    RowsPass(JobShared& job, FileList& list, ListGeneration generation, const ServiceAccess& access)
        : Job(job)
        , List(list)
        , Generation(generation)
        , Access(access)
        , Pause(RequestPause(access.RequestsPerSecond))
        , Block(RequestCharacterLimit(access.CharactersPerRequest))
    {
    }

    RunEnd Run();
    // A stop came before the block's rows got their results: they show what they showed before.
    RunEnd GiveUpBlock();

private:
    // Sends the block and writes its rows; nothing when the run goes on, else how it ended.
    std::optional<RunEnd> SendBlock(std::size_t lastRow, bool lastOfList);
    // The block's request, sent again while the service says it is busy, as long as no stop
    // comes.
    TranslationReply Request();
    // Waits as long as planned, or less when a stop comes; true when a stop came.
    bool WaitOrStop(std::chrono::milliseconds planned);
    void ReportProgress(std::size_t lastRow);

    JobShared& Job;
    FileList& List;
    const ListGeneration Generation;
    const ServiceAccess& Access;
    const std::chrono::milliseconds Pause;
    TranslationBlock Block;
};

RunEnd RowsPass::Run()
{
    const std::size_t count = List.Count();
    if (List.Generation() != Generation)
        return RunEnd::ListGone;
    for (std::size_t row = 1; row <= count; ++row) {
        // Only a look: the check costs nothing while no stop is asked for.
        if (Job.StopEvent.IsSet())
            return GiveUpBlock();
        // Every step on the list names its generation: once the list has been cleared or
        // replaced, the pass ends here instead of sending names of a list that is gone.
        const std::optional<FileEntry> entry = List.Read(Generation, row);
        if (!entry)
            return RunEnd::ListGone;
        BlockRow next = TranslationBlock::Prepare(row, *entry);
        if (!Block.Fits(next)) {
            if (const std::optional<RunEnd> end = SendBlock(row - 1, false))
                return *end;
        }
        if (!List.WriteStatus(Generation, row, StatusTranslating, ColourBlack))
            return RunEnd::ListGone;
        Block.Add(std::move(next));
        if (Block.Size() < JobBlockRows && row < count)
            continue;
        if (const std::optional<RunEnd> end = SendBlock(row, row == count))
            return *end;
    }
    return RunEnd::Finished;
}

std::optional<RunEnd> RowsPass::SendBlock(std::size_t lastRow, bool lastOfList)
{
    // A block of blank names only has nothing for the service to translate.
    if (Block.SentLines() == 0) {
        if (!List.WriteRows(Generation, Block.Translated({})))
            return RunEnd::ListGone;
        Block.Clear();
        ReportProgress(lastRow);
        return std::nullopt;
    }

    const TranslationReply reply = Request();
    if (reply.IsCancelled())
        return GiveUpBlock();
    const std::vector<RowUpdate> updates
        = reply.IsTranslated() ? Block.Translated(reply.Lines) : Block.Failed(reply.Failure);
    if (!List.WriteRows(Generation, updates))
        return RunEnd::ListGone;
    Block.Clear();
    const bool stopped = WaitOrStop(lastOfList ? PauseAfterLastRequest : Pause);
    ReportProgress(lastRow);
    if (stopped)
        return RunEnd::Stopped;
    return std::nullopt;
}

TranslationReply RowsPass::Request()
{
    for (std::size_t attempt = 0;; ++attempt) {
        TranslationReply reply = TranslateLines(Access, Block.Text(), &Job.StopEvent);
        if (!reply.MayPass() || attempt == RetryWaits.size())
            return reply;
        if (WaitOrStop(RetryWaits[attempt]))
            return TranslationReply::Cancelled();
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

} // namespace

RunEnd TranslateRows(JobShared& job, const JobGrid& grid, const ServiceAccess& access)
{
    if (!grid.List)
        return RunEnd::Finished;
    RowsPass pass(job, *grid.List, grid.Generation, access);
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
