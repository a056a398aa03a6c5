#include "ui/widgets/CallChannel.h"

#include <utility>

PostedCalls::PostedCalls(QObject* receiver, std::shared_ptr<CallChannel::Target> target)
    : QObject(receiver)
    , Target(std::move(target))
{
    Target->Calls = this;
    connect(
        this, &PostedCalls::Posted, receiver, [](const PostedCall& call) { call(); },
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
