/*
 * Sorts its own copy of the measurements, reads the order statistics off by index, then makes one
 * pass for the mean and another for the deviation over all n values.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Order statistics of a list of measurements, for the audio benchmarks' figures.

struct Stats {
    double median = 0, p99 = 0, mean = 0, max = 0, min = 0, deviation = 0;
};

inline Stats summarise(std::vector<double> values) {
    Stats stats;
    if (values.empty()) return stats;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        // The index is cut down to a whole number: with 4 values the median is values[2], the
        // upper middle one, and p99 is values[3].
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    };
    stats.median = at(0.5);
    stats.p99 = at(0.99);
    stats.max = values.back();
    stats.min = values.front();
    for (double v : values) stats.mean += v;
    stats.mean /= static_cast<double>(values.size());
    for (double v : values) stats.deviation += (v - stats.mean) * (v - stats.mean);
    stats.deviation = std::sqrt(stats.deviation / static_cast<double>(values.size()));
    return stats;
}
