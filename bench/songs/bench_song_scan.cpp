// The music library opening over a folder of 5,000 Ogg Vorbis songs the host has not seen yet:
// how long "resetMusicData" holds the main thread (what a window would freeze for) when the host
// scans on the calling thread, against the host scanning on its worker thread (the window's
// way), and how long that worker takes until the list is handed over. Each round builds fresh hosts
// (no cache of earlier scans); the two ways alternate, warm file system cache for both.

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "HostActivity.h"
#include "desktop/DesktopHost.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSongs = 5000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void call(engine::HostMethodRegistry& registry, const char* name) {
    using Registry = engine::HostMethodRegistry;
    if (const Registry::Method* method = registry.find(kHostActivityClassPath, name, "()V")) {
        std::get<Registry::VoidMethod> (*method)();
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("drumkit-bench-songs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<short> silence(4800 * 2, 0);
    for (int i = 0; i < kSongs; ++i) {
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        const std::string path = (folder / ("song" + std::to_string(i) + ".ogg")).string();
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file) return 1;
        sf_writef_short(file, silence.data(), 4800);
        sf_close(file);
    }

    std::vector<double> syncHeld, workerHeld, workerDone;
    for (int round = 0; round < 5; ++round) {
        {
            engine::HostMethodRegistry registry;
            desktop::DesktopHost host(registry, nullptr, "", {folder.string()}, [] {});
            const auto start = Clock::now();
            call(registry, "resetMusicData");
            syncHeld.push_back(millisecondsSince(start));
            if (host.songs().size() != kSongs) return 2;
        }
        {
            engine::HostMethodRegistry registry;
            engine::MainThreadQueue queue;
            desktop::DesktopHost host(registry, nullptr, "", {folder.string()}, [] {});
            // The first scan starts with the host, as the program starts it; the library opens
            // at once, before that scan could finish.
            const auto start = Clock::now();
            host.scanInBackground(queue, 0.1);
            call(registry, "resetMusicData");
            workerHeld.push_back(millisecondsSince(start));
            while (host.songs().size() != kSongs) {
                queue.waitForTasks();
                queue.drain();
            }
            workerDone.push_back(millisecondsSince(start));
        }
    }
    fs::remove_all(folder);
    std::printf("song list of %d new songs, median of 5 rounds (ms):\n", kSongs);
    std::printf("  main thread held, scan on the calling thread (baseline): %8.1f\n",
                median(syncHeld));
    std::printf("  main thread held, scan on the worker:                    %8.1f\n",
                median(workerHeld));
    std::printf("  until the worker's list is handed over:                  %8.1f\n",
                median(workerDone));
    return 0;
}
