#pragma once

// What the latency benches print: the machine's load, and one line of figures per client in
// milliseconds and frames with the misses and the server's xruns beside them.

#include <jack/jack.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/audio/Stats.h"

// The one-minute load average.
inline double loadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// CLOCK_MONOTONIC minus JACK's clock (JACK2 reads CLOCK_MONOTONIC_RAW), in microseconds: add
// it to a JACK time to get the monotonic time of the same moment.
inline double monotonicMinusJack() {
    timespec a{}, b{};
    ::clock_gettime(CLOCK_MONOTONIC, &a);
    const jack_time_t jack = jack_get_time();
    ::clock_gettime(CLOCK_MONOTONIC, &b);
    const double mono = (static_cast<double>(a.tv_sec) + static_cast<double>(b.tv_sec)) * 0.5e6 +
                        (static_cast<double>(a.tv_nsec) + static_cast<double>(b.tv_nsec)) * 0.5e-3;
    return mono - static_cast<double>(jack);
}

inline void printHeader(const char* what) {
    std::printf("  %-22s %-26s %-23s %8s %6s\n", "", (std::string(what) + ", ms").c_str(), "frames",
                "missed", "xruns");
    std::printf("  %-22s %-26s %-23s\n", "", "median / p99 / sd", "median / p99 / sd");
}

// `ms`: one delay per hit that sounded; `missed`: hits with no sound where one was due.
inline void printRow(const std::string& name, const std::vector<double>& ms, int rate, int missed,
                     int xruns) {
    const Stats s = summarise(ms);
    const double f = rate / 1000.0;
    char msText[64], frameText[64];
    std::snprintf(msText, sizeof msText, "%.2f / %.2f / %.2f", s.median, s.p99, s.deviation);
    std::snprintf(frameText, sizeof frameText, "%.0f / %.0f / %.1f", s.median * f, s.p99 * f,
                  s.deviation * f);
    std::printf("  %-22s %-26s %-23s %4d/%-3zu %6d\n", name.c_str(), msText, frameText, missed,
                ms.size() + static_cast<size_t>(missed), xruns);
}
