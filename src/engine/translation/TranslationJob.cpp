#include "engine/translation/TranslationJob.h"

#include "engine/translation/TranslateRows_p.h"
#include "engine/translation/TranslationJob_p.h"
#include "service/baidu/BaiduProvider.h"

#include <new>
#include <optional>
#include <utility>

namespace talvik {

namespace {

std::error_code StartThread(WorkerThread& thread, std::function<void()> body)
{
    return thread.Start(std::move(body));
}

struct WorkOrder {
    JobGrid Grid;
    RunOrder Order;
};

WorkOrder LatestOrder(JobShared& shared)
{
    std::lock_guard guard(shared.JobLock);
    return { shared.Grid, shared.Order };
}

// After a pass over `finished`: the newer order when a start has asked for another list
// meanwhile; nothing when the run is over, with DoneEvent set under the same lock a start looks
// at it under.
std::optional<WorkOrder> NextOrder(JobShared& shared, RunEnd end, const JobGrid& finished)
{
    std::lock_guard guard(shared.JobLock);
    if (end == RunEnd::Stopped || shared.Grid == finished) {
        shared.DoneEvent.Set();
        return std::nullopt;
    }
    return WorkOrder { shared.Grid, shared.Order };
}

JobEnd EndOf(RunEnd end)
{
    switch (end) {
    case RunEnd::Finished:
        return JobEnd::Finished;
    case RunEnd::ListGone:
        return JobEnd::ListReplaced;
    case RunEnd::Stopped:
        break;
    }
    return JobEnd::Stopped;
}

void RunWorker(JobShared& shared)
{
    WorkOrder order = LatestOrder(shared);
    for (;;) {
        RunEnd end = RunEnd::Stopped;
        JobOutcome outcome;
        try {
            end = TranslateRows(shared, order.Grid, order.Order, outcome);
        } catch (...) {
            // Out of memory on the worker: the run ends and the rows keep what they show; an
            // exception leaving the thread would end the program.
            end = RunEnd::Stopped;
        }
        std::optional<WorkOrder> next = NextOrder(shared, end, order.Grid);
        if (!next) {
            outcome.End = EndOf(end);
            if (shared.Ended)
                shared.Ended(outcome);
            return;
        }
        // The order left behind is released here, outside the lock.
        order = std::move(*next);
    }
}

} // namespace

RunOrder LineServiceOrder(ServiceAccess access, std::shared_ptr<SharedMemory> memory)
{
    LanguagePair languages { access.FromLang, access.ToLang };
    return { std::make_shared<BaiduProvider>(std::move(access)), std::move(languages), std::nullopt,
        std::move(memory) };
}

TranslationJob::TranslationJob(
    JobProgressCallback progress, JobTiming timing, WorkerStarter startWorker, JobEndCallback ended)
    : Shared(std::make_shared<JobShared>(std::move(progress), std::move(timing), std::move(ended)))
    , StartWorker(startWorker ? std::move(startWorker) : WorkerStarter(&StartThread))
{
}

TranslationJob::~TranslationJob()
{
    // The progress callback may point into the window that owns this job, so the worker must be
    // gone before the job is.
    RequestStop();
    std::lock_guard guard(WorkerLock);
    Worker.Join();
}

JobStart TranslationJob::Start(std::shared_ptr<FileList> list, RunOrder order)
{
    JobGrid grid;
    if (list) {
        grid.Generation = list->Generation();
        grid.List = std::move(list);
    }

    std::lock_guard workerGuard(WorkerLock);
    bool running = false;
    {
        std::lock_guard guard(Shared->JobLock);
        std::swap(Shared->Grid, grid);
        std::swap(Shared->Order, order);
        running = !Shared->DoneEvent.IsSet();
    }
    // What was swapped out is released here, outside the lock.
    grid = JobGrid();
    if (running)
        return JobStart::AlreadyRunning;

    // The previous worker has set DoneEvent and only has its references left to release.
    Worker.Join();
    Shared->StopEvent.Reset();
    Shared->DoneEvent.Reset();
    std::error_code refused;
    try {
        refused = StartWorker(Worker, [shared = Shared] { RunWorker(*shared); });
    } catch (const std::bad_alloc&) {
        // No memory for the body that the thread is handed.
        refused = std::make_error_code(std::errc::not_enough_memory);
    }
    if (refused || !Worker.Started()) {
        // No thread, or no memory for one: nobody else would ever set the event, and every wait
        // for the end of the run would hang.
        Shared->DoneEvent.Set();
        return JobStart::NoThread;
    }
    return JobStart::Started;
}

void TranslationJob::RequestStop()
{
    Shared->StopEvent.Set();
}

void TranslationJob::StopTranslation()
{
    RequestStop();
    Shared->DoneEvent.Wait();
}

bool TranslationJob::IsRunning() const
{
    return !Shared->DoneEvent.IsSet();
}

} // namespace talvik
