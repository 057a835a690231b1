#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/scene/Scene.h"

// The engine's services headless, on a virtual clock with a 1280 x 720 view, installed for the
// static accessors for the lifetime of the object. For tests of anything that runs on the stage.
// Resources are looked up under `resourceRoot`; settings go to `writablePath` (by default a
// folder nothing reads).
struct HeadlessEngine {
    engine::VirtualClock clock;
    engine::EngineServices services;
    engine::ServicesScope scope{services};
    engine::Director& director = services.director();
    engine::HeadlessLoop loop{director, clock};

    explicit HeadlessEngine(engine::Size frame = {1280, 720}, std::string resourceRoot = {},
                            std::string writablePath = "/nonexistent/drumkit-test-settings")
        : services(clock, {std::move(resourceRoot), std::move(writablePath)}) {
        director.setOpenGLView(std::make_unique<engine::View>("test", frame));
        director.getOpenGLView()->setDesignResolutionSize(frame.width, frame.height,
                                                          engine::ResolutionPolicy::NoBorder);
    }

    // Puts a fresh scene on stage (after one frame) and returns it.
    engine::Scene* stage() {
        engine::Scene* scene = engine::Scene::create();
        director.runWithScene(scene);
        loop.stepFrame();
        return scene;
    }
};
