#include "ui/jobs/BackgroundTask.h"

#include <utility>

BackgroundTask::BackgroundTask(QObject* receiver, Work work)
    : Channel(receiver)
    , HasReturned(std::make_shared<std::atomic<bool>>(false))
{
    auto run = [post = Channel.Post(), work = std::move(work), returned = HasReturned] {
        work(post);
        returned->store(true);
    };
    // A copy, so the work is still whole here when no thread could be made.
    if (Worker.Start(run))
        run();
}

BackgroundTask::~BackgroundTask()
{
    Wait();
}

bool BackgroundTask::Returned() const
{
    return HasReturned->load();
}

void BackgroundTask::Wait()
{
    Worker.Join();
}
