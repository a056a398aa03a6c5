/*
 * Report stores the newest count under the shared lock and posts it only when a frame has passed
 * since the last post. Flush posts whatever count is waiting, whatever the time.
 */
#include "ui/jobs/PacedCount.h"

#include <utility>

namespace {

// About one screen refresh: the count never changes faster than the eye can follow.
constexpr auto Frame = std::chrono::milliseconds(16);

} // namespace

PacedCount::PacedCount(BackgroundTask::Post post, std::function<void(std::size_t count)> show)
    : Post(std::move(post))
    , Show(std::move(show))
{
}

void PacedCount::Report(std::size_t count)
{
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        Shared->Waiting = count;
        // Example: reports at 0, 5 and 20 ms. The 0 ms report posts, the 5 ms count is stored, and
        // the 20 ms count replaces it and posts 20.
        if (now - Shared->LastPosted < Frame)
            return;
        Shared->LastPosted = now;
    }
    PostWaiting();
}

void PacedCount::Flush()
{
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        Shared->LastPosted = std::chrono::steady_clock::now();
    }
    PostWaiting();
}

void PacedCount::PostWaiting()
{
    std::optional<std::size_t> count;
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        // Emptying Waiting means each count is posted once, and a second Flush posts nothing. The
        // post is made outside the lock.
        count = std::exchange(Shared->Waiting, std::nullopt);
    }
    if (count)
        Post([show = Show, count = *count] { show(count); });
}
