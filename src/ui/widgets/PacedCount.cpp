/*
 * Pace is shared by copies and by every posted call, which hold it by shared pointer, so it
 * outlives the PacedCount that made it. Report stores only the newest count and posts one Wake per
 * burst. Wake shows that count on the receiver's thread, or waits out the rest of the frame. Flush
 * posts the newest count without waiting.
 */
#include "ui/widgets/PacedCount.h"

#include <QTimer>

#include <utility>

namespace {

// About one screen refresh: the count never changes faster than the eye can follow.
constexpr auto Frame = std::chrono::milliseconds(16);

} // namespace

PacedCount::PacedCount(CallPost post, std::function<void(std::size_t count)> show)
    : Shared(std::make_shared<Pace>())
{
    Shared->Post = std::move(post);
    Shared->Show = std::move(show);
}

void PacedCount::Report(std::size_t count)
{
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        Shared->Waiting = count;
        // Woken already set means a Wake is on its way and will pick up this newer count, so no
        // second call is posted.
        if (std::exchange(Shared->Woken, true))
            return;
    }
    Shared->Post([pace = Shared] { Wake(pace); });
}

void PacedCount::Flush()
{
    std::optional<std::size_t> count;
    {
        const std::lock_guard<std::mutex> guard(Shared->Lock);
        count = std::exchange(Shared->Waiting, std::nullopt);
    }
    if (count)
        Shared->Post([pace = Shared, count = *count] {
            {
                const std::lock_guard<std::mutex> guard(pace->Lock);
                pace->LastShown = std::chrono::steady_clock::now();
            }
            pace->Show(count);
        });
}

void PacedCount::Wake(const std::shared_ptr<Pace>& pace)
{
    std::optional<std::size_t> count;
    {
        const std::lock_guard<std::mutex> guard(pace->Lock);
        const auto now = std::chrono::steady_clock::now();
        const auto since = now - pace->LastShown;
        // Example: shown 10 ms ago, the retry comes in 6 ms. ceil rounds up so it never comes
        // early, and Woken stays set meanwhile.
        if (since < Frame) {
            // Back through the channel, which drops the call once the receiver is gone.
            QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(Frame - since),
                [pace] { pace->Post([pace] { Wake(pace); }); });
            return;
        }
        pace->Woken = false;
        pace->LastShown = now;
        count = std::exchange(pace->Waiting, std::nullopt);
    }
    if (count)
        pace->Show(*count);
}
