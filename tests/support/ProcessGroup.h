#pragma once

// Ending a child that leads a process group of its own (a server, a program a test or a bench
// started), never waiting on it for ever.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// Sends `signal` to the group led by `pid`, waits for the leader up to `graceSeconds`, then
// kills the group and reaps the leader; whatever else is left in the group is killed too.
inline void endProcessGroup(pid_t pid, int signal, double graceSeconds) {
    if (pid <= 0) return;
    ::kill(-pid, signal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
}
