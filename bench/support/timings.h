#pragma once
// The clock of the benchmarks, and the figures they print from a series of timings
// (milliseconds).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// Seconds from `start` until now.
inline double secondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Milliseconds one run of `step` takes.
template <typename Step> double millisecondsOf(Step step)
{
    const BenchClock::time_point start = BenchClock::now();
    step();
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The value at `percent` of the sorted timings (the upper median for 50).
inline double percentileOf(std::vector<double> ms, std::size_t percent)
{
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
}

inline double medianOf(std::vector<double> ms)
{
    return percentileOf(std::move(ms), 50);
}

struct Timings {
    double median = 0, p95 = 0;
};

inline Timings timingsOf(const std::vector<double>& ms)
{
    return {medianOf(ms), percentileOf(ms, 95)};
}
