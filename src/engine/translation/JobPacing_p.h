#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace talvik {

// How the translation job paces its requests. What one request carries is the provider's to say
// (TranslationProvider::Limits); the job reads and sends rows in blocks of at most JobBlockRows.

// Rows a block holds at most, blank names included: no provider takes more names a request.
inline constexpr std::size_t JobBlockRows = 100;

// The pause after the last request of a run.
inline constexpr std::chrono::milliseconds PauseAfterLastRequest { 10 };

// When the provider answers that its failure may pass (rate limited, timed out, system error),
// the block is sent again after these waits, one per further attempt, before its rows show the
// message.
inline constexpr std::array<std::chrono::milliseconds, 2> RetryWaits {
    std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)
};

// The longest wait a service's own Retry-After may ask for before a block is sent again.
inline constexpr std::chrono::milliseconds LongestRetryAfter { 60000 };

// The wait before the attempt after attempt (0 for the first retry): RetryWaits, or longer when
// the service asked for longer, up to LongestRetryAfter.
std::chrono::milliseconds RetryWait(
    std::size_t attempt, std::optional<std::chrono::milliseconds> asked);

// The pause between two requests: 1000 ms / requestsPerSecond, the rate bounded to 1..100.
std::chrono::milliseconds RequestPause(int requestsPerSecond);

} // namespace talvik
