#include "platform/LeadingInteger.h"

#include <cstdint>
#include <limits>

namespace talvik {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

LeadingInteger ReadLeadingInteger(std::string_view text)
{
    constexpr std::int64_t Lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t Highest = std::numeric_limits<int>::max();
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulate in a wider type and stop growing once past int's range, so a long run of
    // digits cannot overflow.
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude <= Highest + 1)
            magnitude = magnitude * 10 + (text[at] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > Highest)
        return { static_cast<int>(Highest), false };
    if (value < Lowest)
        return { static_cast<int>(Lowest), false };
    return { static_cast<int>(value), true };
}

} // namespace talvik
