// The timing programs' one measure: the median wall time of a piece of work over some runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <class Work> double MedianMilliseconds(int runs, const Work& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
