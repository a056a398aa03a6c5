#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace talvik {

// An event that stays set until it is reset, so every waiter sees it, however late it comes.
// The translation job uses two: one that asks its worker to stop and one that tells when no
// worker runs. All members may be called from any thread.
class ManualResetEvent {
public:
    // Lets a thread that waits on something else (sockets, in a poll) be woken when the event is
    // set: while the guard lives, every Set calls wake(context) on the setting thread, under the
    // event's lock, so it must be quick and must not use the event. A Set that came before the
    // guard wakes nothing: look at IsSet after making the guard.
    class WakeGuard {
    public:
        using WakeFunction = void (*)(void* context);

        WakeGuard(const ManualResetEvent& event, WakeFunction wake, void* context);
        ~WakeGuard();
        WakeGuard(const WakeGuard&) = delete;
        WakeGuard& operator=(const WakeGuard&) = delete;

    private:
        friend class ManualResetEvent;
        const ManualResetEvent& Event;
        WakeFunction Wake;
        void* Context;
        WakeGuard* Next = nullptr;
    };

    explicit ManualResetEvent(bool initiallySet = false);
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    void Wait() const;
    // True when the event was set within the timeout; a zero timeout only looks.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex Lock;
    mutable std::condition_variable Signalled;
    bool State = false;
    // The guards that live now, linked through the guards themselves, so that adding one can
    // never fail.
    mutable WakeGuard* FirstGuard = nullptr;
};

// True when an event that may be absent (a run that cannot be stopped has none) is set.
inline bool IsSet(const ManualResetEvent* event)
{
    return event != nullptr && event->IsSet();
}

} // namespace talvik
