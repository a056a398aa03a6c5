#include "engine/TranslateRows.h"

#include "engine/TranslationBlock.h"

#include <string>
#include <thread>
#include <vector>

namespace talvik {

namespace {

JobGrid CopyGrid(JobShared& job)
{
    std::lock_guard guard(job.JobLock);
    return job.Grid;
}

void Pause(const JobTiming& timing, std::chrono::milliseconds length)
{
    if (length <= std::chrono::milliseconds::zero())
        return;
    if (timing.Sleep)
        timing.Sleep(length);
    else
        std::this_thread::sleep_for(length);
}

std::vector<RowUpdate> Request(const TranslationBlock& block, const ServiceAccess& access)
{
    // A block of blank names only has nothing for the service to translate.
    if (block.Text().empty())
        return block.Translated({});
    std::vector<TranslatedLine> lines;
    std::string failure;
    if (!TranslateLines(access, block.Text(), lines, failure))
        return block.Failed(failure);
    return block.Translated(lines);
}

} // namespace

void TranslateRows(JobShared& job, const ServiceAccess& access)
{
    const JobGrid grid = CopyGrid(job);
    if (!grid.List)
        return;
    FileList& list = *grid.List;
    const ListGeneration generation = grid.Generation;
    const std::size_t count = list.Count();
    if (list.Generation() != generation)
        return;

    TranslationBlock block;
    for (std::size_t row = 1; row <= count; ++row) {
        if (job.StopEvent.WaitFor(job.Timing.StopCheckWait))
            return;
        // Every step on the list names its generation: once the list has been cleared or
        // replaced, the run ends here instead of sending names of a list that is gone.
        if (!list.WriteStatus(generation, row, StatusTranslating, ColourBlack))
            return;
        const std::optional<std::string> oldName = list.ReadOldName(generation, row);
        if (!oldName)
            return;
        block.Add(row, *oldName);
        if (block.Size() < JobBlockRows && row < count)
            continue;

        const bool requested = !block.Text().empty();
        if (!list.WriteRows(generation, Request(block, access)))
            return;
        block.Clear();
        if (requested)
            Pause(job.Timing,
                row < count ? job.Timing.PauseBetweenRequests : job.Timing.PauseAfterLastRequest);
        if (job.Progress)
            job.Progress(JobProgressMessage { generation, row });
    }
}

} // namespace talvik
