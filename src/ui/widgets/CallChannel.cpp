#include "ui/widgets/CallChannel.h"

#include <utility>

PostedCalls::PostedCalls(QObject* receiver, std::shared_ptr<CallChannel::Target> target)
    : QObject(receiver)
    , Target(std::move(target))
{
    Target->Calls = this;
    // The call was posted under the channel's lock; taking it here before the call shows
    // ThreadSanitizer the order Qt keeps with a lock of its own (a futex it cannot see), so what
    // the work wrote before posting is seen as written before the call reads it.
    connect(
        this, &PostedCalls::Posted, receiver,
        [channel = Target](const PostedCall& call) {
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

CallChannel::CallChannel(QObject* receiver)
    : Shared(std::make_shared<Target>())
{
    new PostedCalls(receiver, Shared);
}

CallChannel::~CallChannel()
{
    // The calls already posted are events of the receiver and still arrive.
    PostedCalls* calls = nullptr;
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        calls = Shared->Calls;
    }
    delete calls;
}

CallPost CallChannel::Post() const
{
    return [target = Shared](PostedCall call) {
        // Under the lock the receiver cannot go while the call is queued for it; a queued call
        // only adds an event, it never waits for the receiver's thread.
        const std::lock_guard<std::mutex> guard(target->Lock);
        if (target->Calls != nullptr)
            emit target->Calls->Posted(call);
    };
}
