// Soak: the whole program headless in virtual time for an hour of app time, ten fingers
// hammering the ten pads (each lands on its pad every quarter second and lifts two frames later,
// the fingers staggered: 40 hits a second) while one recording runs from the first minute to the
// last, with its journal. Printed: the wall time of each app-minute at the start beside the same
// at the end, the resident memory then and its peak; then the save of the hour-long take. The
// baseline, in the same run and just before: the same hour of hammering with no recording, whose
// memory must stay flat (so what the hour with a recording adds is the take it holds).
//   bench_soak [--minutes N]   (default 60)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "desktop/DesktopApp.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;

GameLayer* playSurface(desktop::DesktopApp& app) {
    engine::Scene* scene = app.director().getRunningScene();
    if (!scene || std::string(scene->typeName()) != "GameScene") return nullptr;
    for (const auto& child : scene->getChildren()) {
        if (auto* surface = dynamic_cast<GameLayer*>(child.get())) return surface;
    }
    return nullptr;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

const engine::Vec2 kPads[10] = {{640, 255}, {460, 360}, {820, 360},  {370, 135}, {910, 135},
                                {640, 510}, {170, 280}, {1110, 280}, {280, 490}, {1000, 490}};
const engine::Vec2 kRecordButton{895, 55};

void tap(desktop::DesktopApp& app, engine::Vec2 point) {
    app.touch(engine::TouchPhase::Began, 20, point);
    app.advanceFrame();
    app.touch(engine::TouchPhase::Ended, 20, point);
    app.advanceFrame();
}

struct Minute {
    double wallSeconds;
    long rssKb;
    long hits;
};

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    if (argc > 2 && std::string(argv[1]) == "--minutes") minutes = std::max(4, std::atoi(argv[2]));
    ::setenv("DRUMKIT_RESOURCES", DRUMKIT_BENCH_RESOURCES, 0);
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("drumkit-bench-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "music");
    desktop::Options options;
    options.headless = true;
    options.dataDir = (root / "data").string();
    options.musicDirs = {(root / "music").string()};
    auto app = std::make_unique<desktop::DesktopApp>(options);
    if (!app->start()) return 1;
    GameLayer* layer = nullptr;
    for (int i = 0; i < 600 && !layer; ++i) {
        app->advanceFrame();
        layer = playSurface(*app);
    }
    if (!layer) {
        std::fprintf(stderr, "bench_soak: the play surface never came\n");
        return 1;
    }
    app->advance(1.5);
    // 60 frames a second; finger f lands on pad f on frames where (frame + 3 f) % 15 == 0.
    constexpr int kFramesPerMinute = 3600;
    long frame = 0, hits = 0;
    auto hammer = [&](std::vector<Minute>& log) {
        for (int m = 0; m < minutes; ++m) {
            const auto begin = Clock::now();
            for (int i = 0; i < kFramesPerMinute; ++i, ++frame) {
                for (int f = 0; f < 10; ++f) {
                    const long phase = (frame + 3 * f) % 15;
                    if (phase == 0) {
                        app->touch(engine::TouchPhase::Began, 1 + f, kPads[f]);
                        ++hits;
                    } else if (phase == 2) {
                        app->touch(engine::TouchPhase::Ended, 1 + f, kPads[f]);
                    }
                }
                app->advanceFrame();
            }
            log.push_back({std::chrono::duration<double>(Clock::now() - begin).count(),
                           statusKb("VmRSS"), hits});
        }
    };
    std::vector<Minute> idle, recording;
    hammer(idle);
    if (layer->getIsRecording()) return 1;
    const long rssBefore = statusKb("VmRSS");
    tap(*app, kRecordButton);
    if (!layer->getIsRecording()) {
        std::fprintf(stderr, "bench_soak: the record button started no recording\n");
        return 1;
    }
    hits = 0;
    hammer(recording);
    if (!layer->getIsRecording()) {
        std::fprintf(stderr, "bench_soak: the recording ended by itself\n");
        return 1;
    }
    const long peakKb = statusKb("VmHWM");
    const auto saveBegin = Clock::now();
    tap(*app, kRecordButton);
    const double saveSeconds = std::chrono::duration<double>(Clock::now() - saveBegin).count();
    std::uintmax_t fileBytes = 0;
    int recordings = 0, journals = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "data")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
            ++recordings;
            fileBytes = entry.file_size();
        }
        if (name.find(".journal") != std::string::npos) ++journals;
    }
    app.reset();
    std::filesystem::remove_all(root);

    auto report = [&](const char* what, const std::vector<Minute>& log) {
        auto mean = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t i = from; i < to; ++i) sum += log[i].wallSeconds;
            return 1000.0 * sum / static_cast<double>(to - from);
        };
        const size_t n = log.size();
        const double startMs = mean(1, 3), endMs = mean(n - 2, n);
        std::printf(
            "%s\n  wall time per app-minute: start (minutes 2-3) %.1f ms, end (last two) "
            "%.1f ms, end / start %.2f\n",
            what, startMs, endMs, endMs / startMs);
        std::printf("  every minute (ms):");
        for (size_t i = 0; i < n; ++i) std::printf(" %.0f", 1000.0 * log[i].wallSeconds);
        std::printf("\n  resident memory after the first minute %.1f MiB, at the end %.1f MiB",
                    log[0].rssKb / 1024.0, log[n - 1].rssKb / 1024.0);
        if (log[n - 1].hits > log[0].hits) {
            std::printf(" (%.0f bytes per hit since the first minute)",
                        1024.0 * static_cast<double>(log[n - 1].rssKb - log[0].rssKb) /
                            static_cast<double>(log[n - 1].hits - log[0].hits));
        }
        std::printf("\n");
    };
    std::printf(
        "soak: %d app-minutes headless, ten fingers hammering the pads (40 hits a second), "
        "twice\n",
        minutes);
    report("baseline, no recording:", idle);
    report("one recording running all along:", recording);
    std::printf(
        "  %ld hits in the take; memory %.1f MiB when it started; peak of the run %.1f MiB\n", hits,
        rssBefore / 1024.0, peakKb / 1024.0);
    std::printf("  the take saved in %.2f s: %d recording of %.1f MB, %d journal left\n",
                saveSeconds, recordings, fileBytes / 1e6, journals);
    return recordings == 1 && journals == 0 ? 0 : 1;
}
