#pragma once

// A PipeWire session of a test's own (bench/latency/pipewire_session.sh: pipewire, wireplumber
// and pipewire-pulse on a private runtime folder, null sinks "bench-program", the default, and
// "bench-floor"), and this process pointed at it through XDG_RUNTIME_DIR until it ends.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

class PipeWireSession {
  public:
    // The programs the session needs; empty when all are there, else the first missing one.
    static std::string missingProgram() {
        for (const char* tool : {"pipewire", "wireplumber", "pipewire-pulse", "pw-cli", "pw-jack",
                                 "pw-link", "pw-metadata", "dbus-run-session"}) {
            const std::string check = std::string("command -v ") + tool + " >/dev/null 2>&1";
            if (std::system(check.c_str()) != 0) return tool;
        }
        return {};
    }

    PipeWireSession() {
        char dir[] = "/tmp/drumkit-pw-test-XXXXXX";
        if (!::mkdtemp(dir)) return;
        m_readyFile = std::string(dir) + "/ready";
        m_folder = dir;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadRuntime = old != nullptr;
        if (old) m_oldRuntime = old;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            std::freopen("/dev/null", "w", stdout);
            // The command inside says where the session is and then only waits; ending it ends
            // the session, which takes its servers and folder with it.
            const std::string command =
                "echo \"$XDG_RUNTIME_DIR $$\" > '" + m_readyFile + ".part' && mv '" + m_readyFile +
                ".part' '" + m_readyFile +
                "' && trap 'kill $! 2>/dev/null; exit 0' TERM; sleep 600 & wait";
            ::execl(DRUMKIT_PIPEWIRE_SESSION, "pipewire_session.sh", "sh", "-c", command.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(m_pid, m_pid);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream ready(m_readyFile);
            if (ready >> m_runtime >> m_waiter) break;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_runtime.empty()) ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }

    ~PipeWireSession() { stop(); }

    bool ready() const { return !m_runtime.empty(); }
    const std::string& runtimeFolder() const { return m_runtime; }

    // Ends the session (its servers quit), and puts this process's runtime folder back.
    void stop() {
        if (m_pid > 0) {
            if (m_waiter > 0) ::kill(m_waiter, SIGTERM);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (::waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    ::kill(-m_pid, SIGKILL);
                    ::waitpid(m_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            m_pid = -1;
        }
        if (m_hadRuntime) {
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        if (!m_folder.empty()) {
            std::remove((m_readyFile).c_str());
            ::rmdir(m_folder.c_str());
            m_folder.clear();
        }
    }

  private:
    pid_t m_pid = -1;
    pid_t m_waiter = -1;
    std::string m_folder, m_readyFile, m_runtime, m_oldRuntime;
    bool m_hadRuntime = false;
};
