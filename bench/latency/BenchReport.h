#pragma once

// What the latency benches share around their measurements: the command line's lists, the
// scratch folder, the run over every mode and period, the machine's load, and one line of
// figures per client in milliseconds and frames with the misses and the server's xruns beside
// them.

#include <jack/jack.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bench/audio/Stats.h"

inline void sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// "64,128,256" -> {64, 128, 256}.
inline std::vector<int> parseList(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::atoi(item.c_str()));
    return values;
}

// The modes a --modes list ("rt,nort") names, in the order of `known`.
template <class Mode>
std::vector<Mode> pickModes(const std::string& list,
                            std::initializer_list<std::pair<const char*, Mode>> known) {
    std::vector<Mode> modes;
    std::string padded(1, ',');
    padded.append(list).push_back(',');
    for (const auto& [name, mode] : known) {
        std::string item(1, ',');
        item.append(name).push_back(',');
        if (padded.find(item) != std::string::npos) modes.push_back(mode);
    }
    return modes;
}

// A scratch folder for the programs' logs and data, under /tmp/PREFIX-XXXXXX; removed when the
// bench ends, unless a run failed or DRUMKIT_BENCH_KEEP is set (the logs kept for a look).
class BenchFolder {
  public:
    explicit BenchFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~BenchFolder() {
        if (m_path.empty() || m_keep || std::getenv("DRUMKIT_BENCH_KEEP")) return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }
    void keep() { m_keep = true; }

  private:
    std::string m_path;
    bool m_keep = false;
};

// The benches look for servers and ports that are not there yet; libjack's notes on that are
// no news.
inline void silenceJackNotes() {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
}

// `measure(mode, period)` for every mode and, within it, every period, the output flushed after
// each; true when every run gave its figures.
template <class Mode, class Measure>
bool measureAll(const std::vector<Mode>& modes, const std::vector<int>& periods, Measure measure) {
    bool ok = true;
    for (const Mode& mode : modes) {
        for (int period : periods) {
            ok = measure(mode, period) && ok;
            std::fflush(stdout);
        }
    }
    return ok;
}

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

// The line that opens one run's figures: "period 256 frames (5.33 ms), WHAT, load 1.20-1.31",
// without its end of line (the caller may add to it).
inline void printRunHeading(int period, int rate, const std::string& what, double loadBefore,
                            double loadAfter) {
    std::printf("\nperiod %d frames (%.2f ms), %s, load %.2f-%.2f", period, period * 1000.0 / rate,
                what.c_str(), loadBefore, loadAfter);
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
