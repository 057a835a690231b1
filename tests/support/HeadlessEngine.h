#pragma once

#include <memory>

#include "engine/base/Context.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/scene/Scene.h"

// A director on a virtual clock with a 1280 x 720 view, installed in the process context for
// the lifetime of the object. For tests of anything that runs on the stage.
struct HeadlessEngine {
    engine::VirtualClock clock;
    engine::Director director{clock};
    engine::HeadlessLoop loop{director, clock};

    explicit HeadlessEngine(engine::Size frame = {1280, 720}) {
        director.publishTo(engine::context());
        director.setOpenGLView(std::make_unique<engine::View>("test", frame));
        director.getOpenGLView()->setDesignResolutionSize(frame.width, frame.height,
                                                          engine::ResolutionPolicy::NoBorder);
    }
    ~HeadlessEngine() {
        director.purge();
        engine::AutoreleasePool::drain();
        engine::context() = engine::Context{};
    }

    // Puts a fresh scene on stage (after one frame) and returns it.
    engine::Scene* stage() {
        engine::Scene* scene = engine::Scene::create();
        director.runWithScene(scene);
        loop.stepFrame();
        return scene;
    }
};
