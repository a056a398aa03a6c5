/*
 * Tests an event that, once set, stays set and lets every wait return at once until it is reset,
 * and that calls registered wake callbacks at each set while they are registered.
 */
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace talvik {
namespace {

using namespace std::chrono_literals;

TEST(ManualResetEventTest, StaysSetForEveryWaiterUntilReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0ms));

    std::thread setter([&] { event.Set(); });
    event.Wait();
    setter.join();
    // Both zero-length waits succeed, so a wait does not use up the set state.
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(0ms));

    event.Reset();
    EXPECT_FALSE(event.IsSet());
    // The constructor argument gives the starting state.
    EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

TEST(ManualResetEventTest, SetEndsALongWaitOnAnotherThread)
{
    ManualResetEvent event;
    std::atomic<bool> woken = false;
    std::thread waiter([&] { woken = event.WaitFor(std::chrono::hours(1)); });
    event.Set();
    // A wait that the set did not end would hold up the join for an hour.
    waiter.join();
    EXPECT_TRUE(woken);
}

// The wake callback gets its counter as an untyped pointer and adds one atomically, because Set
// may call it on another thread.
void CountWake(void* count)
{
    ++*static_cast<std::atomic<int>*>(count);
}

TEST(ManualResetEventTest, WakeGuardIsCalledAtEverySetWhileItLives)
{
    ManualResetEvent event;
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    {
        const ManualResetEvent::WakeGuard firstGuard(event, &CountWake, &first);
        {
            const ManualResetEvent::WakeGuard secondGuard(event, &CountWake, &second);
            std::thread setter([&] { event.Set(); });
            setter.join();
        }
        event.Reset();
        event.Set();
    }
    event.Set();

    // first saw the set on the thread and the set after the reset. second saw only the set on the
    // thread, since its guard had ended by then. The last set, after both guards end, counts for
    // neither.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace talvik
