// Frame time of a play-surface-sized scene (30 sprites and 10 labels at 1280 x 720) in the
// software renderer, beside the time of one full-screen blit of the same size in the same run.
#include <chrono>
#include <cstdio>
#include <memory>

#include "DemoPictures.h"
#include "engine/base/Context.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlTextRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Milliseconds per frame, the best of several rounds (the least disturbed by the machine).
double frameMilliseconds(OffscreenRenderer& offscreen, Director& director, int frames) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) offscreen.renderStage(director);
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / frames);
    }
    return best;
}

}  // namespace

int main() {
    VirtualClock clock;
    EngineServices services(clock, {});
    services.setTextRenderer(std::make_unique<SdlTextRenderer>());
    ServicesScope scope(services);
    Director& director = services.director();
    director.setOpenGLView(std::make_unique<View>("bench", Size(kWidth, kHeight)));
    director.getOpenGLView()->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::NoBorder);
    HeadlessLoop loop(director, clock);

    OffscreenRenderer offscreen(kWidth, kHeight);
    if (!offscreen.isValid()) {
        std::fprintf(stderr, "bench_render: no software renderer\n");
        return 1;
    }

    // Baseline: one full-screen picture.
    Scene* blitScene = Scene::create();
    RefPtr<Texture> background = demo::gradient(kWidth, kHeight);
    Sprite* full = Sprite::createWithTexture(background.get());
    full->setAnchorPoint({0, 0});
    blitScene->addChild(full);
    director.runWithScene(blitScene);
    loop.stepFrame();
    offscreen.renderStage(director);  // uploads outside the timing
    const double blitMs = frameMilliseconds(offscreen, director, 60);

    // The scene: 30 translucent discs of pad size and 10 labels. Like the play surface, the
    // pads stand upright and a third are scaled (a pad bouncing); a second round turns every pad,
    // which takes the software renderer's slower triangle path.
    std::vector<RefPtr<Texture>> pictures;
    for (int i = 0; i < 30; ++i) {
        pictures.push_back(
            demo::disc(200 + (i % 4) * 30, uint8_t(80 + i * 5), 120, uint8_t(200 - i * 4)));
    }
    auto sceneMilliseconds = [&](bool turned) {
        Scene* scene = Scene::create();
        for (int i = 0; i < 30; ++i) {
            Sprite* pad = Sprite::createWithTexture(pictures[i].get());
            pad->setPosition(60.0f + (i % 10) * 125.0f, 130.0f + (i / 10) * 220.0f);
            if (turned) pad->setRotation(static_cast<float>(5 + i * 12));
            pad->setScale(i % 3 == 0 ? 1.08f : 1.0f);
            scene->addChild(pad);
        }
        for (int i = 0; i < 10; ++i) {
            Label* label =
                Label::createWithSystemFont("Label " + std::to_string(i) + ": 03:15", "Arial", 40);
            label->setPosition(200.0f + (i % 2) * 700.0f, 60.0f + i * 65.0f);
            scene->addChild(label);
        }
        director.replaceScene(scene);
        loop.stepFrame();
        offscreen.renderStage(director);  // uploads and text rasterising outside the timing
        return frameMilliseconds(offscreen, director, 30);
    };
    const double sceneMs = sceneMilliseconds(false);
    const double turnedMs = sceneMilliseconds(true);

    std::printf("render 1280x720, software renderer (best of 5 rounds)\n");
    std::printf("  baseline: one full-screen blit              %8.3f ms/frame\n", blitMs);
    std::printf("  scene: 30 sprites + 10 labels               %8.3f ms/frame\n", sceneMs);
    std::printf("  ratio scene / blit                          %8.2f\n", sceneMs / blitMs);
    std::printf("  same scene with every sprite turned         %8.3f ms/frame (ratio %.2f)\n",
                turnedMs, turnedMs / blitMs);

    return 0;
}
