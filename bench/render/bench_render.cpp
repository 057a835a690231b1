// The app's real frame in its real window: the desktop program started as usual (the preloading
// scene, then the play surface with the background, the kit and the bar), pads kept bouncing by
// a touch every frame, each frame recorded on the main thread and drawn and shown by the window's
// render thread. Beside it, in the same window and the same run, interleaved frame by frame: a
// frame of nothing (clear and present), the least any frame costs there.
//
// Run it with a display (xvfb-run -a bench_render); under SDL's dummy driver it measures the
// dummy framebuffer. Vsync is off unless SDL_RENDER_VSYNC says otherwise: with it every frame
// waits for the display's next refresh and both rows read 16.7 ms. Resources: DRUMKIT_RESOURCES
// or the build's resources folder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "desktop/DesktopApp.h"
#include "desktop/Options.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/runtime/backends/WindowLoop.h"
#include "engine/scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    std::vector<double> values;
    double at(double q) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
    }
};

}  // namespace

int main() {
    if (!std::getenv("DRUMKIT_RESOURCES")) setenv("DRUMKIT_RESOURCES", DRUMKIT_RESOURCES, 1);
    if (!std::getenv("SDL_RENDER_VSYNC")) setenv("SDL_RENDER_VSYNC", "0", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("bench-render-" + std::to_string(getpid()));
    desktop::Options options;
    options.dataDir = data.string();
    options.musicDirs = {(data / "no-music").string()};
    desktop::DesktopApp app(options);
    if (!app.start() || !app.window()) {
        std::fprintf(stderr, "bench_render: the window could not be opened\n");
        return 1;
    }
    engine::SdlWindow& window = *app.window();
    engine::Director& director = app.director();
    const float dt = 1.0f / 60.0f;
    auto step = [&] {
        window.pumpEvents(0);
        director.advanceFrame(dt);
    };
    // Through the preloading scene and the fly-in, frames as fast as they go.
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    for (int frames = 0; frames < 60 * 5 && Clock::now() < giveUp;) {
        step();
        if (window.present(director)) window.waitUntilShown();
        const engine::Scene* scene = director.getRunningScene();
        if (scene && std::string(scene->typeName()) == "GameScene") ++frames;
    }
    if (std::string(director.getRunningScene()->typeName()) != "GameScene") {
        std::fprintf(stderr, "bench_render: the play surface never came\n");
        return 1;
    }

    Figures recordApp, shownApp, shownBlank;
    int pad = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60; ++i) {
            // A pad hit every frame keeps the kit busy: bouncing pads, a changed frame.
            const engine::Vec2 at = padPosition[padTableIndex(pad++ % currentPadCount())];
            app.touch(engine::TouchPhase::Began, 1, at);
            app.touch(engine::TouchPhase::Ended, 1, at);
            step();
            const auto t0 = Clock::now();
            window.requestRedraw();
            window.present(director);
            const auto t1 = Clock::now();
            window.waitUntilShown();
            const auto t2 = Clock::now();
            window.presentBlank();
            window.waitUntilShown();
            const auto t3 = Clock::now();
            if (round == 0) continue;  // warm-up
            recordApp.values.push_back(ms(t1 - t0));
            shownApp.values.push_back(ms(t2 - t0));
            shownBlank.values.push_back(ms(t3 - t2));
        }
    }
    std::printf("render: the app's frame in its window, 1280x720, %s\n",
                window.driverName().c_str());
    std::printf("  %-56s %8s %8s %8s\n", "ms per frame (5 x 60 frames, interleaved)", "median",
                "p90", "p99");
    auto row = [](const char* name, Figures& f) {
        std::printf("  %-56s %8.3f %8.3f %8.3f\n", name, f.at(0.5), f.at(0.9), f.at(0.99));
    };
    row("baseline: a frame of nothing, cleared and shown", shownBlank);
    row("app frame: recorded, drawn and shown", shownApp);
    row("  of which the main thread's part (record, hand over)", recordApp);
    std::printf("  ratio app / nothing (medians)                            %8.2f\n",
                shownApp.at(0.5) / shownBlank.at(0.5));

    // The window's own frame loop for 3 s with a pad hit every frame: frames per second and
    // how late each frame starts against its slot on the 60 Hz grid.
    engine::SystemClock wallClock;
    engine::WindowLoop loop(window, director, wallClock);
    std::vector<double> starts;
    loop.setBeforeFrame([&] {
        starts.push_back(wallClock.nowSeconds());
        const engine::Vec2 at = padPosition[padTableIndex(pad++ % currentPadCount())];
        app.touch(engine::TouchPhase::Began, 1, at);
        app.touch(engine::TouchPhase::Ended, 1, at);
    });
    const double begin = wallClock.nowSeconds();
    loop.run([&] { return wallClock.nowSeconds() - begin >= 3.0; });
    if (starts.size() > 2) {
        const double interval = director.getAnimationInterval();
        Figures late;
        for (double t : starts) {
            const double slots = (t - starts.front()) / interval;
            late.values.push_back((slots - std::floor(slots)) * interval * 1000.0);
        }
        const double span = starts.back() - starts.front();
        std::printf(
            "  window loop, 3 s with a pad hit every frame: %.2f frames/s (the grid: %.2f);"
            " frame start after its slot: median %.3f ms, p99 %.3f ms\n",
            (starts.size() - 1) / span, 1.0 / interval, late.at(0.5), late.at(0.99));
    }
    app.director().end();
    std::filesystem::remove_all(data);
    return 0;
}
