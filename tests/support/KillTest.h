#pragma once

// What the kill tests share. They run the real program (tests/support/ProgramRun.h) and kill it
// with SIGKILL at random moments, then look at what it left:
// - how many kills: $DRUMKIT_KILLS (or the test's own variable), else the test's usual count,
//   a lower one in the address sanitizer's tree, where the program runs about ten times slower;
// - the seed of the random moments, printed at the start, and taken from $DRUMKIT_KILL_SEED when
//   set, so a failing run's choices can be made again;
// - waits that end at a deadline, so a program that dies early fails the test at once instead
//   of hanging it until the test's time runs out;
// - a scratch folder removed however the test ends, and a watch for the temporary file a save
//   creates (the moment most kills aim at).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace killtest {

using Clock = programrun::Clock;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The number of kills: $`variable` when set, else `usual`, or `sanitized` in the address
// sanitizer's tree.
inline int killCount(int usual, int sanitized, const char* variable = "DRUMKIT_KILLS") {
    const char* asked = std::getenv(variable);
    return std::max(1, asked ? std::atoi(asked) : kSanitized ? sanitized : usual);
}

// The seed of the test's random moments: $DRUMKIT_KILL_SEED when set, else a new one. Printed
// and recorded with the test's result, so a failing run can be replayed.
inline unsigned killSeed() {
    const char* asked = std::getenv("DRUMKIT_KILL_SEED");
    const unsigned seed =
        asked ? static_cast<unsigned>(std::strtoul(asked, nullptr, 10)) : std::random_device{}();
    std::printf("kill seed %u (DRUMKIT_KILL_SEED=%u chooses the same moments again)\n", seed, seed);
    std::fflush(stdout);
    ::testing::Test::RecordProperty("kill_seed", std::to_string(seed));
    return seed;
}

// The random numbers of kill `k`: the same for one seed, whichever worker thread runs it.
inline std::mt19937 randomFor(unsigned seed, int k) {
    std::seed_seq sequence{seed, static_cast<unsigned>(k)};
    return std::mt19937(sequence);
}

// Polls `done` every millisecond until it holds (true) or `deadline` passes (false).
inline bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using testsupport::ScratchFolder;

// Sees the files created in one folder (inotify), to kill the program just after a save has
// created its temporary file.
class SaveWatch {
  public:
    explicit SaveWatch(const std::filesystem::path& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SaveWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    bool isWatching() const { return m_fd >= 0; }
    // Waits until a temporary file (".tmp") whose name holds `part` is created; false when
    // `deadline` came first.
    bool waitForTemporary(const std::string& part, Clock::time_point deadline) {
        while (m_fd >= 0 && Clock::now() < deadline) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? event->name : "";
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                    name.find(part) != std::string::npos)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

  private:
    int m_fd;
};

}  // namespace killtest
