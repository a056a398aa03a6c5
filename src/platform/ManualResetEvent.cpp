#include "platform/ManualResetEvent.h"

namespace talvik {

ManualResetEvent::WakeGuard::WakeGuard(
    const ManualResetEvent& event, WakeFunction wake, void* context)
    : Event(event)
    , Wake(wake)
    , Context(context)
{
    std::lock_guard guard(Event.Lock);
    Next = Event.FirstGuard;
    Event.FirstGuard = this;
}

ManualResetEvent::WakeGuard::~WakeGuard()
{
    // Taking the lock also waits for a Set that is calling this guard's wake right now.
    std::lock_guard guard(Event.Lock);
    for (WakeGuard** link = &Event.FirstGuard; *link != nullptr; link = &(*link)->Next) {
        if (*link == this) {
            *link = Next;
            break;
        }
    }
}

ManualResetEvent::ManualResetEvent(bool initiallySet)
    : State(initiallySet)
{
}

void ManualResetEvent::Set()
{
    {
        std::lock_guard guard(Lock);
        State = true;
        for (WakeGuard* waker = FirstGuard; waker != nullptr; waker = waker->Next)
            waker->Wake(waker->Context);
    }
    Signalled.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard guard(Lock);
    State = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard guard(Lock);
    return State;
}

void ManualResetEvent::Wait() const
{
    std::unique_lock guard(Lock);
    Signalled.wait(guard, [this] { return State; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(Lock);
    // A wait with a deadline already past still goes through the kernel and costs tens of
    // microseconds; a zero timeout only looks.
    if (State || timeout <= std::chrono::milliseconds::zero())
        return State;
    return Signalled.wait_for(guard, timeout, [this] { return State; });
}

} // namespace talvik
