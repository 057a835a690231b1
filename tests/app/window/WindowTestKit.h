#pragma once

// What the real-window tests share: child processes in their own process group, an Xvfb on a
// free display, shell commands on that display and waiting for a log line.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace windowtest {

inline bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its own environment; killed when the handle goes away.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               const std::string& stderrPath = {}, int stdoutFd = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& x : extraEnv)
                replaced |= entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrPath.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        // Its own process group, so that the destructor takes down anything it started too.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid = -1;
        return rc == 0;
    }
    // Waits up to `seconds` for the exit; the exit code, or -1 on a time-out or a signal.
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int run(const std::string& display, const std::string& command) {
    return std::system(("export DISPLAY=" + display + "; " + command + " >/dev/null 2>&1").c_str());
}

// Starts Xvfb on a free display with one screen of `screen` ("1280x720x24"); the display name
// (":N"), or "" when it did not start.
inline std::string startXvfb(Child& xvfb, const std::string& screen,
                             const std::filesystem::path& dir) {
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    if (::pipe(fds) != 0) return "";
    if (!xvfb.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp"},
                    {}, (dir / "xvfb.log").string())) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "";
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// What a shell command prints on its standard output.
inline std::string outputOf(const std::string& display, const std::string& command) {
    std::string out;
    if (FILE* pipe =
            ::popen(("export DISPLAY=" + display + "; " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// How many times the text stands in the file.
inline int countOf(const std::string& path, const std::string& text) {
    const std::string all = readFile(path);
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
}

// Waits until the file holds the text `count` times; false when it did not come in time.
inline bool waitForText(const std::string& path, const std::string& text,
                        std::chrono::steady_clock::duration timeout, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (countOf(path, text) >= count) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs the command until its output holds the text (the window sets its properties a moment
// after it appears); the last output.
inline std::string outputHolding(const std::string& display, const std::string& command,
                                 const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out = outputOf(display, command);
    while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = outputOf(display, command);
    }
    return out;
}

}  // namespace windowtest
