#pragma once

// The real program started from a test with its stderr in a file: headless in script mode on a
// data folder, or any command line that ends in it (a shell that mounts first, say); signalled,
// and waited for with a deadline.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace programundertest {

using Clock = std::chrono::steady_clock;

// The arguments of a headless script run of the program on `data`.
inline std::vector<std::string> headlessRun(const std::filesystem::path& data,
                                            const std::filesystem::path& script) {
    return {DRUMKIT_EXECUTABLE, "--headless", "--log-events", "--data-dir",
            data.string(),      "--script",   script.string()};
}

class Program {
  public:
    // Runs `argv` (found on PATH) with `extraEnv` ("NAME=value") added, stderr to `log`.
    Program(const std::vector<std::string>& argv, const std::filesystem::path& log,
            const std::vector<std::string>& extraEnv = {}) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> envText(extraEnv);
        for (char** e = environ; *e; ++e) envText.emplace_back(*e);
        std::vector<char*> env;
        for (const std::string& e : envText) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_pid > 0; }
    void signal(int number) { ::kill(m_pid, number); }
    // The exit code once the program ended by `until` (-1 when a signal ended it), or nothing
    // when it was still running then.
    std::optional<int> waitUntil(Clock::time_point until) {
        for (;;) {
            int status = 0;
            const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (Clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    pid_t m_pid = -1;
    bool m_done = false;
};

}  // namespace programundertest
