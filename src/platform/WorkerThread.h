#pragma once

#include <functional>
#include <system_error>
#include <thread>

namespace talvik {

// The one owner of a thread in this program: every piece of work that leaves the window's thread
// (a listing, a translation run, an apply, a check of the names) runs on one of these. It owns at
// most one thread at a time and waits for it before it goes, so no thread outlives what it works
// on. The body must not throw: an exception leaving a thread ends the program.
class WorkerThread {
public:
    WorkerThread() = default;
    // Waits for the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Waits for the thread started before, if any, then runs `body` on a new one. When the system
    // gives no thread (or no memory for one), says why, and the body never runs.
    [[nodiscard]] std::error_code Start(std::function<void()> body);

    // A thread was started and not yet waited for (it may have returned).
    [[nodiscard]] bool Started() const;
    // Blocks until the thread has returned; at once when none was started.
    void Join();

private:
    std::thread Thread;
};

} // namespace talvik
