#pragma once

// The real program run from a test: started headless in script mode on a data folder, its stderr
// read line by line as it comes (each started sound noted with the moment its line arrived),
// killed or waited for (never for ever: a wait has a limit). And a recording's entries as
// written, read from its file's text.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace programrun {

using Clock = std::chrono::steady_clock;

// What wait() returns for a program killed (by the test, or by a signal of its own), and for
// one that did not end within the wait's limit (it is then killed).
inline constexpr int kKilled = -1;
inline constexpr int kTimedOut = -2;

// Each thread of process `pid` with its state and the kernel function it waits in (from /proc).
inline std::string threadStatesOf(pid_t pid) {
    std::string states = "threads of process " + std::to_string(pid) + ":\n";
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    auto first = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string stat = first(task.path() / "stat");
        const size_t close = stat.rfind(')');
        const std::string state = close == std::string::npos ? "?" : stat.substr(close + 2, 1);
        states += "  " + task.path().filename().string() + " " + first(task.path() / "comm") + " " +
                  state + " " + first(task.path() / "wchan") + "\n";
    }
    return states;
}

// A run of the program whose stderr is read line by line as it comes; each started sound is
// noted with the moment its line arrived, and the other lines are kept (but the touches).
class ProgramRun {
  public:
    // Headless with --log-events, running `script` on the data folder `data`.
    ProgramRun(const std::filesystem::path& data, const std::filesystem::path& script)
        : ProgramRun({"--headless", "--log-events", "--data-dir", data.string(), "--script",
                      script.string()}) {}
    // With these arguments.
    explicit ProgramRun(const std::vector<std::string>& arguments) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            m_ended = true;
            return;
        }
        std::vector<const char*> argv = {DRUMKIT_EXECUTABLE};
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        if (::posix_spawn(&m_pid, DRUMKIT_EXECUTABLE, &actions, nullptr,
                          const_cast<char**>(argv.data()), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        m_reader = std::thread([this, fd = pipeEnds[0]] { read(fd); });
    }
    ~ProgramRun() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_reader.joinable()) m_reader.join();
    }

    bool started() const { return m_pid > 0; }
    void kill() { ::kill(m_pid, SIGKILL); }
    // The exit code; kKilled when killed; kTimedOut (the program then killed) when it had not
    // ended within `limit`.
    int wait(Clock::duration limit = std::chrono::minutes(5)) {
        if (m_pid <= 0) return kKilled;
        const Clock::time_point deadline = Clock::now() + limit;
        int status = 0;
        bool timedOut = false;
        for (;;) {
            const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid) break;
            if (got < 0 && errno != EINTR) return kKilled;
            if (!timedOut && Clock::now() > deadline) {
                timedOut = true;
                ::kill(m_pid, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_reaped = true;
        if (m_reader.joinable()) m_reader.join();
        if (timedOut) return kTimedOut;
        return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
    }
    // Whether the program has ended (its stderr closed), without waiting.
    bool ended() const { return m_ended; }
    size_t soundCount() {
        std::lock_guard lock(m_mutex);
        return m_sounds.size();
    }
    // Sounds whose line had arrived by `moment`.
    size_t soundsBy(Clock::time_point moment) {
        std::lock_guard lock(m_mutex);
        return std::upper_bound(m_sounds.begin(), m_sounds.end(), moment) - m_sounds.begin();
    }
    std::optional<Clock::time_point> soundAt(size_t index) {
        std::lock_guard lock(m_mutex);
        if (index >= m_sounds.size()) return std::nullopt;
        return m_sounds[index];
    }
    // Lines (other than sounds and touches) that hold `part`, so far.
    size_t linesWith(const std::string& part) {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(), [&](auto& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    // Waits until `count` lines hold `part`; false when the program ended or `limit` passed.
    bool waitForLines(const std::string& part, size_t count, Clock::duration limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        while (linesWith(part) < count) {
            if (m_ended || Clock::now() > deadline) return linesWith(part) >= count;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool waitForLine(const std::string& part, Clock::duration limit) {
        return waitForLines(part, 1, limit);
    }
    // Each thread of the running program, for the message of a failure where it went quiet.
    std::string threadStates() const { return threadStatesOf(m_pid); }
    // Everything kept so far, for a failure's message.
    std::string output() {
        std::lock_guard lock(m_mutex);
        std::string all;
        for (const std::string& line : m_lines) all += line + "\n";
        return all;
    }

  private:
    void read(int fd) {
        std::string line;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            const auto now = Clock::now();
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                if (line.rfind("drumkit: sound ", 0) == 0) {
                    std::lock_guard lock(m_mutex);
                    m_sounds.push_back(now);
                } else if (line.rfind("drumkit: touch ", 0) != 0) {
                    std::lock_guard lock(m_mutex);
                    m_lines.push_back(line);
                }
                line.clear();
            }
        }
        ::close(fd);
        m_ended = true;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    std::atomic<bool> m_ended{false};
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_sounds;
    std::vector<std::string> m_lines;
};

// A recording's hit entries (key order), each "tag time volume" as written, and its end time.
struct Take {
    std::vector<std::string> hits;
    std::string end;
};

inline Take readTake(const std::string& xml) {
    std::map<int, std::map<std::string, std::string>> entries;
    const std::regex entry(
        R"(<key>(\d+)</key>\s*<dict>((?:\s*<key>\w+</key>\s*<string>[^<]*</string>)*)\s*</dict>)");
    const std::regex field(R"(<key>(\w+)</key>\s*<string>([^<]*)</string>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2];
        auto& fields = entries[std::stoi((*it)[1])];
        for (auto f = std::sregex_iterator(body.begin(), body.end(), field);
             f != std::sregex_iterator(); ++f)
            fields[(*f)[1]] = (*f)[2];
    }
    Take take;
    for (const auto& [key, fields] : entries) {
        if (!fields.count("drumTag")) {
            take.end = fields.count("time") ? fields.at("time") : "";
            continue;
        }
        take.hits.push_back(fields.at("drumTag") + " " + fields.at("time") + " " +
                            fields.at("volume"));
    }
    return take;
}

}  // namespace programrun
