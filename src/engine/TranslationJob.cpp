#include "engine/TranslationJob.h"
#include "engine/TranslateRows.h"

#include <system_error>
#include <utility>

namespace talvik {

bool HasCredentials(const ServiceAccess& access)
{
    return !access.AppId.empty() && !access.AppKey.empty();
}

TranslationJob::TranslationJob(JobProgressCallback progress, JobTiming timing)
    : Shared(std::make_shared<JobShared>(std::move(progress), std::move(timing)))
{
}

TranslationJob::~TranslationJob()
{
    // The progress callback may point into the window that owns this job, so the worker must be
    // gone before the job is.
    RequestStop();
    std::lock_guard guard(WorkerLock);
    if (Worker.joinable())
        Worker.join();
}

JobStart TranslationJob::Start(std::shared_ptr<FileList> list, ServiceAccess access)
{
    JobGrid grid;
    if (list) {
        grid.Generation = list->Generation();
        grid.List = std::move(list);
    }
    {
        std::lock_guard guard(Shared->JobLock);
        std::swap(Shared->Grid, grid);
    }
    // The grid swapped out is released here, outside the lock.
    grid = JobGrid();

    std::lock_guard guard(WorkerLock);
    if (!Shared->DoneEvent.IsSet())
        return JobStart::AlreadyRunning;
    // The previous worker has set DoneEvent and only has its references left to release.
    if (Worker.joinable())
        Worker.join();
    Shared->StopEvent.Reset();
    Shared->DoneEvent.Reset();
    try {
        Worker = std::thread([shared = Shared, access = std::move(access)] {
            try {
                TranslateRows(*shared, access);
            } catch (...) {
                // Out of memory on the worker: the run ends and the rows keep what they show;
                // an exception leaving the thread would end the program.
            }
            shared->DoneEvent.Set();
        });
    } catch (const std::system_error&) {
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

bool TranslationJob::WaitUntilDone(std::chrono::milliseconds timeout) const
{
    return Shared->DoneEvent.WaitFor(timeout);
}

} // namespace talvik
