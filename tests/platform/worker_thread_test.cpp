#include "platform/ManualResetEvent.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace talvik {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThreadTest, RunsTheBodyElsewhereAndJoinWaitsForIt)
{
    WorkerThread worker;
    EXPECT_FALSE(worker.Started());
    std::thread::id ranOn;
    ManualResetEvent go;
    std::atomic<bool> finished = false;
    ASSERT_FALSE(worker.Start([&] {
        go.Wait();
        ranOn = std::this_thread::get_id();
        finished = true;
    }));
    EXPECT_TRUE(worker.Started());
    EXPECT_FALSE(finished);
    go.Set();
    worker.Join();
    EXPECT_TRUE(finished);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(worker.Started());
    // Nothing to wait for.
    worker.Join();
}

TEST(WorkerThreadTest, GoingAwayWaitsForTheBody)
{
    std::atomic<bool> finished = false;
    {
        WorkerThread worker;
        ASSERT_FALSE(worker.Start([&] {
            std::this_thread::sleep_for(50ms);
            finished = true;
        }));
    }
    EXPECT_TRUE(finished);
}

TEST(WorkerThreadTest, ASecondStartWaitsForTheFirstBody)
{
    WorkerThread worker;
    std::atomic<int> step = 0;
    ASSERT_FALSE(worker.Start([&] {
        std::this_thread::sleep_for(50ms);
        step = 1;
    }));
    std::atomic<int> seenBySecond = -1;
    ASSERT_FALSE(worker.Start([&] { seenBySecond = step.load(); }));
    worker.Join();
    EXPECT_EQ(seenBySecond, 1);
}

// What the child of the refusal test tells by its exit status.
enum ChildSays { Refused = 0, GotAThread = 1, CouldNotSetUp = 2, WrongReason = 3 };

// In a child of its own, as a user that may start no further process or thread.
int StartWithoutThreadsLeft()
{
    const rlimit none { 0, 0 };
    // Root is let past the limit; the child gives root up for good, since it ends right after.
    if (geteuid() == 0
        && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
            || setresuid(65534, 65534, 65534) != 0))
        return CouldNotSetUp;
    if (setrlimit(RLIMIT_NPROC, &none) != 0)
        return CouldNotSetUp;
    bool ran = false;
    WorkerThread worker;
    const std::error_code refused = worker.Start([&ran] { ran = true; });
    worker.Join();
    if (!refused)
        return GotAThread;
    if (ran || worker.Started() || refused != std::errc::resource_unavailable_try_again)
        return WrongReason;
    return Refused;
}

TEST(WorkerThreadTest, AThreadTheSystemRefusesIsSaidAndTheBodyNeverRuns)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(StartWithoutThreadsLeft());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == CouldNotSetUp)
        GTEST_SKIP() << "no user to limit to no threads";
    EXPECT_EQ(WEXITSTATUS(status), Refused);
}

} // namespace
} // namespace talvik
