/*
 * Times work with a monotonic clock where the system has one, and reduces repeated timings to a
 * median.
 */
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// The timing every benchmark shares.
namespace Timing {
inline double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sorts its own copy. values must not be empty; an even count gives the upper middle, so {1, 2, 3,
// 4} gives 3.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace Timing
