// Frame time of scrolling a table of 10,000 rows beside one of 5, in one run: the same flicks
// (a finger drags 300 points in 6 frames, lifts, the list glides) on tables whose rows are built
// like the song list's, drawn by the software renderer at 1280 x 720. The two tables take turns
// in blocks of frames, after a warm-up, so both see the same machine state. A frame is the
// input, the frame's update and the drawing; "update" leaves the drawing out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "DemoRows.h"
#include "engine/base/Context.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

struct Subject {
    explicit Subject(const char* label) : name(label) {}
    const char* name;
    DemoRows rows;
    TableView* table = nullptr;
    std::vector<double> frameMicros;
    std::vector<double> updateMicros;
    int mostLiveCells = 0;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    return values[at];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

// One frame of the flick cycle for frame number `f`: the finger's part, then the frame.
void runFrame(Subject& s, HeadlessLoop& loop, Director& director, OffscreenRenderer& offscreen,
              int f, bool record) {
    const int phase = f % 30;
    const auto start = Clock::now();
    if (phase == 0) loop.touch(TouchPhase::Began, 1, {330, 150});
    if (phase >= 1 && phase <= 6) loop.touch(TouchPhase::Moved, 1, {330, 150.0f + 50 * phase});
    if (phase == 7) loop.touch(TouchPhase::Ended, 1, {330, 450});
    loop.stepFrame();
    const auto updated = Clock::now();
    offscreen.renderStage(director);
    const auto drawn = Clock::now();
    s.mostLiveCells = std::max(s.mostLiveCells, s.table->getLiveCellCount());
    if (!record) return;
    s.updateMicros.push_back(std::chrono::duration<double, std::micro>(updated - start).count());
    s.frameMicros.push_back(std::chrono::duration<double, std::micro>(drawn - start).count());
}

}  // namespace

int main() {
    VirtualClock clock;
    EngineServices services(clock, {DRUMKIT_RESOURCES, {}});
    services.files().setSearchPaths({"picture"});
    services.setTextRenderer(std::make_unique<FreeTypeTextRenderer>(&services.files()));
    ServicesScope scope(services);
    Director& director = services.director();
    director.setOpenGLView(std::make_unique<View>("bench", Size(1280, 720)));
    director.getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::NoBorder);
    HeadlessLoop loop(director, clock);
    if (services.frames().addSpriteFramesWithFile("MusicLayer.plist") == 0) {
        std::fprintf(stderr, "bench_table: the generated pictures are missing\n");
        return 1;
    }
    OffscreenRenderer offscreen(1280, 720);
    if (!offscreen.isValid()) {
        std::fprintf(stderr, "bench_table: no software renderer\n");
        return 1;
    }

    Subject big{"10,000 rows"}, small{"5 rows (baseline)"};
    big.rows.count = 10000;
    small.rows.count = 5;
    Scene* scene = Scene::create();
    for (Subject* s : {&big, &small}) {
        s->table = TableView::create(&s->rows, {540, 400});
        s->table->setDelegate(&s->rows);
        s->table->setPosition(60, 140);
        s->table->reloadData();
        scene->addChild(s->table);
    }
    director.runWithScene(scene);
    loop.stepFrame();

    constexpr int kBlockFrames = 120;  // four flicks
    constexpr int kBlocks = 8;
    int frame = 0;
    for (int block = -1; block < kBlocks; ++block) {  // block -1 warms both up
        for (Subject* s : {&big, &small}) {
            big.table->setVisible(s == &big);
            small.table->setVisible(s == &small);
            for (int i = 0; i < kBlockFrames; ++i, ++frame)
                runFrame(*s, loop, director, offscreen, i, block >= 0);
            loop.runUntil([&] { return !s->table->isMoving(); }, 600);
        }
    }

    std::printf("Scrolling a table by flicks, %d frames each, 1280x720 software rendering\n",
                kBlocks * kBlockFrames);
    std::printf("%-20s %12s %12s %12s %12s %10s %12s\n", "table", "frame mean", "frame p95",
                "frame max", "update mean", "most cells", "cells built");
    for (Subject* s : {&big, &small}) {
        std::printf("%-20s %10.1fus %10.1fus %10.1fus %10.1fus %10d %12d\n", s->name,
                    mean(s->frameMicros), percentile(s->frameMicros, 0.95),
                    percentile(s->frameMicros, 1.0), mean(s->updateMicros), s->mostLiveCells,
                    s->rows.built);
    }
    std::printf("frame time ratio 10,000 / 5 rows: mean %.2f, p95 %.2f\n",
                mean(big.frameMicros) / mean(small.frameMicros),
                percentile(big.frameMicros, 0.95) / percentile(small.frameMicros, 0.95));
    std::printf("scrolled to %.0f of %.0f points in the long table\n",
                big.table->getScrollPosition(), big.table->getContentHeight());

    services.endStage();
    return 0;
}
