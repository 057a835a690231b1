#pragma once

// A program the bench starts and stops: its own process group (so its children go with it),
// ended when the bench ends however it ends, extra environment variables, and its output written
// to a file the bench reads afterwards.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // Starts `argv` with `env` added to the bench's environment (a name with an empty value is
    // taken out of it), stdout and stderr into
    // `logPath` ("" for /dev/null). False when the program could not be started.
    bool start(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& logPath);
    // Whether it is still running.
    bool running();
    // Asks it to end (SIGTERM), then kills its group after `graceSeconds`.
    void stop(double graceSeconds = 3.0);
    pid_t pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
};
