#include "engine/ManualResetEvent.h"

namespace talvik {

ManualResetEvent::ManualResetEvent(bool initiallySet)
    : State(initiallySet)
{
}

void ManualResetEvent::Set()
{
    {
        std::lock_guard guard(Lock);
        State = true;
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
    // microseconds; the worker looks without waiting before every row when told to.
    if (State || timeout <= std::chrono::milliseconds::zero())
        return State;
    return Signalled.wait_for(guard, timeout, [this] { return State; });
}

} // namespace talvik
