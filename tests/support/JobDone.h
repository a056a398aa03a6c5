#pragma once

#include "engine/translation/TranslationJob.h"

#include <chrono>
#include <thread>

namespace talvik::test {

// True when no worker of the job runs, at once or within the timeout; a zero timeout only looks.
// The program itself never waits for a run with a timeout: it hears of the end through the job's
// end callback, which tests and benchmarks often leave out.
inline bool WaitUntilJobDone(const TranslationJob& job, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (job.IsRunning()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace talvik::test
