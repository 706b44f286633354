#pragma once
// The figures the benchmarks print from a series of timings (milliseconds).

#include <algorithm>
#include <cstddef>
#include <vector>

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
