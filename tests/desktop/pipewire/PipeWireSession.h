#pragma once

// A PipeWire session of a test's own (bench/latency/pipewire_session.sh: pipewire, wireplumber
// and pipewire-pulse on a private runtime folder, null sinks "bench-program", the default, and
// "bench-floor"), and this process pointed at it through XDG_RUNTIME_DIR until it ends.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/latency/ChildProcess.h"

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
        m_folder = dir;
        m_readyFile = m_folder + "/ready";
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadRuntime = old != nullptr;
        if (old) m_oldRuntime = old;
        // The command inside says where the session is and then only waits; ending it ends
        // the session, which takes its servers and folder with it.
        const std::string command =
            "echo \"$XDG_RUNTIME_DIR $$\" > '" + m_readyFile + ".part' && mv '" + m_readyFile +
            ".part' '" + m_readyFile +
            "' && trap 'kill $! 2>/dev/null; exit 0' TERM; sleep 600 & wait";
        if (!m_session.start({DRUMKIT_PIPEWIRE_SESSION, "sh", "-c", command}, {},
                             m_folder + "/session.log")) {
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && m_session.running()) {
            std::ifstream ready(m_readyFile);
            if (ready >> m_runtime >> m_waiter) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_runtime.empty()) ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }

    ~PipeWireSession() { stop(); }

    bool ready() const { return !m_runtime.empty(); }
    const std::string& runtimeFolder() const { return m_runtime; }

    // Ends the session (its servers quit and its script cleans up after them), and puts this
    // process's runtime folder back.
    void stop() {
        if (m_waiter > 0) ::kill(m_waiter, SIGTERM);
        m_waiter = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_session.running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_session.stop();  // whatever is left
        if (m_hadRuntime) {
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder);
            m_folder.clear();
        }
    }

  private:
    ChildProcess m_session;
    pid_t m_waiter = -1;
    std::string m_folder, m_readyFile, m_runtime, m_oldRuntime;
    bool m_hadRuntime = false;
};
