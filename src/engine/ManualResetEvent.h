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
};

} // namespace talvik
