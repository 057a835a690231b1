#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameLayer.h"
#include "HostActivity.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scene.h"
#include "support/HeadlessEngine.h"

// A settings folder of the test's own, removed afterwards.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() /
                 ("drumkit-" + name + "-" + std::to_string(::getpid()) + "-" +
                  std::to_string(s_counter++))) {
        std::filesystem::remove_all(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string path() const { return m_path.string(); }

  private:
    std::filesystem::path m_path;
    static inline int s_counter = 0;
};

// The engine's services headless in virtual time over the generated assets, the sound pulled in
// step with the frames, and a test host that records the calls it gets; no desktop program.
// With `launch`, the app starts as the program starts it (the preloading scene first).
class KitFixture {
  public:
    struct HostCall {
        std::string method;
        double seconds;         // virtual time of the call
        std::string sceneType;  // the scene on stage when it came
    };

    explicit KitFixture(int width = 1280, int height = 720, std::string dataDir = {},
                        bool launch = true)
        : m_ownDir(dataDir.empty() ? std::optional<ScratchFolder>("kit") : std::nullopt),
          engine(engine::Size(static_cast<float>(width), static_cast<float>(height)),
                 DRUMKIT_TEST_RESOURCES, dataDir.empty() ? m_ownDir->path() : dataDir) {
        // The frame loop has the mixer render on the virtual clock, as in the headless program.
        engine::AudioOptions audio;
        audio.headless = true;
        audio.clock = &engine.clock;
        engine.services.audio().open(audio);
        engine.loop.setAudio(&engine.services.audio());
        engine::HostMethodRegistry& host = engine.services.hostMethods();
        for (const char* name : {"showEnterAd", "KeyBackClick", "LinkVantoqApps"}) {
            host.add(kHostActivityClassPath, name, "()V", [this, name] { record(name); });
        }
        host.add(kHostActivityClassPath, "getGiftNum", "()I", [this] { return giftCount; });
        if (launch) {
            app.initGLContextAttrs();
            started = app.applicationDidFinishLaunching();
        }
    }

    engine::Director& director() { return engine.director; }
    engine::AudioEngine& audio() { return engine.services.audio(); }
    double now() const { return engine.clock.nowSeconds(); }
    void advanceFrame() { engine.loop.stepFrame(); }
    void advance(double seconds) { engine.loop.runSeconds(seconds); }
    void touch(engine::TouchPhase phase, int id, engine::Vec2 point) {
        engine.loop.touch(phase, id, point);
    }
    void key(engine::KeyCode code, bool pressed) { engine.loop.key(code, pressed); }

    const char* sceneType() {
        engine::Scene* scene = director().getRunningScene();
        return scene ? scene->typeName() : "none";
    }
    // Runs until the game scene is on stage (the fade has finished); false if it never comes.
    bool runToGameScene(double maxSeconds = 10) {
        const double end = now() + maxSeconds;
        while (std::string(sceneType()) != "GameScene" && now() < end) advanceFrame();
        return std::string(sceneType()) == "GameScene";
    }
    GameLayer* playSurface() {
        engine::Scene* scene = director().getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<GameLayer*>(child.get())) return layer;
        }
        return nullptr;
    }
    // A play surface on its own: the pictures it needs loaded straight into the services'
    // caches, then a GameLayer on a bare scene on stage. Use with launch = false.
    GameLayer* surfaceAlone() {
        engine.services.files().setSearchPaths(
            {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
        for (const char* atlas :
             {"Drums", "MainLayer", "MusicLayer", "RecordLayer", "SettingLayer"})
            engine.services.frames().addSpriteFramesWithFile(std::string(atlas) + ".plist");
        engine::Scene* scene = engine.stage();
        GameLayer* layer = GameLayer::create();
        if (layer) scene->addChild(layer);
        return layer;
    }
    int callsOf(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }

  private:
    std::optional<ScratchFolder> m_ownDir;

  public:
    HeadlessEngine engine;
    AppDelegate app;
    bool started = false;
    std::vector<HostCall> calls;
    int giftCount = 0;

  private:
    void record(const std::string& method) { calls.push_back({method, now(), sceneType()}); }
};
