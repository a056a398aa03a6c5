#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace talvik::test {

// Timing helpers shared by the benchmarks: medians keep one slow round on a busy machine from
// deciding a figure.
using BenchClock = std::chrono::steady_clock;

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

inline double MicrosecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
}

inline double MillisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

} // namespace talvik::test
