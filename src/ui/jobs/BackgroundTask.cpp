#include "ui/jobs/BackgroundTask.h"

#include <system_error>
#include <utility>

PostedCalls::PostedCalls(QObject* receiver, std::shared_ptr<BackgroundTask::Target> target)
    : QObject(receiver)
    , Target(std::move(target))
{
    Target->Calls = this;
    // The call was posted under the channel's lock; taking it here before the call shows
    // ThreadSanitizer the order Qt keeps with a lock of its own (a futex it cannot see), so what
    // the work wrote before posting is seen as written before the call reads it.
    connect(
        this, &PostedCalls::Posted, receiver,
        [channel = Target](const BackgroundTask::Call& call) {
            {
                const std::lock_guard<std::mutex> guard(channel->Lock);
            }
            call();
        },
        Qt::QueuedConnection);
}

PostedCalls::~PostedCalls()
{
    const std::lock_guard<std::mutex> guard(Target->Lock);
    Target->Calls = nullptr;
}

namespace {

BackgroundTask::Post PostThrough(std::shared_ptr<BackgroundTask::Target> channel)
{
    return [channel = std::move(channel)](BackgroundTask::Call call) {
        // Under the lock the receiver cannot go while the call is queued for it; a queued call
        // only adds an event, it never waits for the receiver's thread.
        const std::lock_guard<std::mutex> guard(channel->Lock);
        if (channel->Calls != nullptr)
            emit channel->Calls->Posted(call);
    };
}

} // namespace

BackgroundTask::Post BackgroundTask::PostTo(QObject* receiver)
{
    auto channel = std::make_shared<Target>();
    new PostedCalls(receiver, channel);
    return PostThrough(std::move(channel));
}

BackgroundTask::BackgroundTask(QObject* receiver, Work work)
    : Channel(std::make_shared<Target>())
    , HasReturned(std::make_shared<std::atomic<bool>>(false))
{
    new PostedCalls(receiver, Channel);
    auto run = [post = PostThrough(Channel), work = std::move(work), returned = HasReturned] {
        work(post);
        returned->store(true);
    };
    try {
        // A copy, so the work is still whole here when no thread could be made.
        Worker = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
}

BackgroundTask::~BackgroundTask()
{
    Wait();
    // The calls already posted are events of the receiver and still arrive.
    PostedCalls* calls = nullptr;
    {
        const std::lock_guard<std::mutex> guard(Channel->Lock);
        calls = Channel->Calls;
    }
    delete calls;
}

bool BackgroundTask::Returned() const
{
    return HasReturned->load();
}

void BackgroundTask::Wait()
{
    if (Worker.joinable())
        Worker.join();
}
