#pragma once

#include "ui/jobs/BackgroundTask.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Hands a count that a worker changes quickly (rows done) on to the window's thread at most once
// a frame: a hundred thousand renames cost sixty updates of the status bar a second, not a
// hundred thousand. Flush hands on the newest count at once, so the last one is never lost.
class PacedCount {
public:
    // `show` runs on the receiver's thread of `post`.
    PacedCount(BackgroundTask::Post post, std::function<void(std::size_t count)> show);

    // From any thread.
    void Report(std::size_t count);
    void Flush();

private:
    struct State {
        std::mutex Lock;
        std::optional<std::size_t> Waiting;
        std::chrono::steady_clock::time_point LastPosted;
    };

    void PostWaiting();

    BackgroundTask::Post Post;
    std::function<void(std::size_t count)> Show;
    std::shared_ptr<State> Shared = std::make_shared<State>();
};
