#pragma once

#include "ui/widgets/CallChannel.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Hands a count that a worker changes quickly (rows done, notices waiting) on to the receiver's
// thread at most once a frame: a hundred thousand renames cost sixty updates of the status bar a
// second, not a hundred thousand, and rows found in quick succession one repaint of the grid. The
// newest count always arrives: one reported within a frame of the last shown is shown when that
// frame is over. Flush hands on the newest count at once. Copies share one pace.
class PacedCount {
public:
    // `show` runs on the receiver's thread of `post`, never once the receiver is gone.
    PacedCount(CallPost post, std::function<void(std::size_t count)> show);

    // From any thread.
    void Report(std::size_t count);
    void Flush();

private:
    struct Pace {
        CallPost Post;
        std::function<void(std::size_t count)> Show;
        std::mutex Lock;
        std::optional<std::size_t> Waiting;
        // A call to show the waiting count is on its way.
        bool Woken = false;
        std::chrono::steady_clock::time_point LastShown;
    };

    // On the receiver's thread: shows the waiting count, or comes back when the frame is over.
    static void Wake(const std::shared_ptr<Pace>& pace);

    std::shared_ptr<Pace> Shared;
};
