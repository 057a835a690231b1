#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "HostActivity.h"
#include "desktop/DesktopApp.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scene.h"

// The whole app, headless in virtual time over the generated assets, with a test host that
// records the calls it gets.
class KitFixture {
  public:
    struct HostCall {
        std::string method;
        double seconds;         // virtual time of the call
        std::string sceneType;  // the scene on stage when it came
    };

    explicit KitFixture(int width = 1280, int height = 720, std::string dataDir = {}) {
        if (dataDir.empty()) {
            m_ownDir =
                std::filesystem::temp_directory_path() /
                ("drumkit-kit-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
            std::filesystem::remove_all(m_ownDir);
            dataDir = m_ownDir.string();
        }
        desktop::Options options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = dataDir;
        app = std::make_unique<desktop::DesktopApp>(options);
        app->setHostInstaller([this](engine::HostMethodRegistry& host) {
            for (const char* name : {"showEnterAd", "KeyBackClick", "LinkVantoqApps"}) {
                host.add(kHostActivityClassPath, name, "()V", [this, name] { record(name); });
            }
            host.add(kHostActivityClassPath, "getGiftNum", "()I", [this] { return giftCount; });
        });
        started = app->start();
    }
    ~KitFixture() {
        app.reset();
        if (!m_ownDir.empty()) std::filesystem::remove_all(m_ownDir);
    }

    engine::Director& director() { return app->director(); }
    double now() { return director().getClock().nowSeconds(); }
    const char* sceneType() {
        engine::Scene* scene = director().getRunningScene();
        return scene ? scene->typeName() : "none";
    }
    // Runs until the game scene is on stage (the fade has finished); false if it never comes.
    bool runToGameScene(double maxSeconds = 10) {
        const double end = now() + maxSeconds;
        while (std::string(sceneType()) != "GameScene" && now() < end) app->advanceFrame();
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
    int callsOf(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }

    std::unique_ptr<desktop::DesktopApp> app;
    bool started = false;
    std::vector<HostCall> calls;
    int giftCount = 0;

  private:
    void record(const std::string& method) { calls.push_back({method, now(), sceneType()}); }
    std::filesystem::path m_ownDir;
    static inline int s_counter = 0;
};
