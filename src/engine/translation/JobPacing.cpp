/*
 * Works out the pause between requests and the wait before each retry from the job's pacing
 * constants.
 */
#include "engine/translation/JobPacing_p.h"

#include <algorithm>

namespace talvik {

std::chrono::milliseconds RequestPause(int requestsPerSecond)
{
    return std::chrono::milliseconds(1000 / std::clamp(requestsPerSecond, 1, 100));
}

std::chrono::milliseconds RetryWait(
    std::size_t attempt, std::optional<std::chrono::milliseconds> asked)
{
    const std::chrono::milliseconds planned = RetryWaits[std::min(attempt, RetryWaits.size() - 1)];
    if (!asked)
        return planned;
    // An asked wait shorter than the planned one is raised to it; one above 60000 ms is cut to
    // 60000.
    return std::clamp(*asked, planned, LongestRetryAfter);
}

} // namespace talvik
