/*
 * Tries up to 20 display numbers, starting Xvfb on those without a lock file until one accepts a
 * connection; only then is the name set.
 */
#include "bench/latency/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

XvfbDisplay::XvfbDisplay(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Process 1234 tries 368, then 375, then 382.
        const int number = 300 + static_cast<int>(::getpid() % 400) * 2 + attempt * 7;
        char name[16], lock[32];
        std::snprintf(name, sizeof name, ":%d", number);
        std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", number);
        if (::access(lock, F_OK) == 0) continue;
        if (!m_process.start({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"}, {}, "")) {
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // An Xvfb that exits early, say because the number was taken meanwhile, ends the wait
        // before the 10 seconds are up.
        while (std::chrono::steady_clock::now() < end && m_process.running()) {
            if (Display* d = XOpenDisplay(name)) {
                XCloseDisplay(d);
                m_name = name;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_process.stop();
    }
}
