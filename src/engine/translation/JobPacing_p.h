#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace talvik {

// How much the translation job sends at a time and how fast. The service's plans allow from 1
// request of 1,000 characters per second (the entry plan) up to 100 requests and 6,000
// characters; the job keeps its settings within those bounds.

// Names per request: enough to keep the requests few, few enough for the service's limits.
inline constexpr std::size_t JobBlockRows = 100;

// The pause after the last request of a run.
inline constexpr std::chrono::milliseconds PauseAfterLastRequest { 10 };

// When the service answers that it is busy (rate limited, timed out, system error), the block
// is sent again after these waits, one per further attempt, before its rows show the message.
inline constexpr std::array<std::chrono::milliseconds, 2> RetryWaits {
    std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)
};

// The pause between two requests: 1000 ms / requestsPerSecond, the rate bounded to 1..100.
std::chrono::milliseconds RequestPause(int requestsPerSecond);

// The characters one request may carry, CR LF counted as two: the setting bounded to
// 100..6000.
std::size_t RequestCharacterLimit(int charactersPerRequest);

} // namespace talvik
