// What --log-events writes to stderr (the page's console in a tab), in the desktop program's
// words: touches as the engine takes them, every sound started with its gain and sample, the
// scene that comes on stage, panels as they come and go, and each prompt's text.

#include <chrono>
#include <cstdio>

#include "GameLayer.h"
#include "GameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/TouchInput.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "webhost/WebApp.h"

namespace webhost {

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void WebApp::installEventLog() {
    // On the wall clock each line carries the time it was handled at, to compare with the
    // time a touch was sent.
    const bool wallClock = !virtualTime();
    m_services->director().getTouchInput().setObserver(
        [wallClock](engine::TouchPhase phase, const engine::FingerReport& finger) {
            static const char* const names[] = {"began", "moved", "ended", "cancelled"};
            const char* name = names[static_cast<int>(phase)];
            if (wallClock) {
                std::fprintf(stderr, "drumkit: touch %s id=%d at (%.1f, %.1f) t=%.6f\n", name,
                             finger.id, finger.location.x, finger.location.y, monotonicSeconds());
            } else {
                std::fprintf(stderr, "drumkit: touch %s id=%d at (%.1f, %.1f)\n", name, finger.id,
                             finger.location.x, finger.location.y);
            }
        });
}

void WebApp::logSounds() {
    for (const engine::StartedVoice& v : m_services->audio().takeStartLog()) {
        std::fprintf(stderr, "drumkit: sound %s gain %.3f at sample %lld\n", v.sound.c_str(),
                     v.gain, static_cast<long long>(v.sampleTime));
    }
}

void WebApp::logStage() {
    // The moment each scene comes on stage (start-up timing), on the wall clock only.
    const engine::Scene* scene = m_services->director().getRunningScene();
    if (!virtualTime() && scene && scene != m_loggedScene) {
        const engine::Node* top =
            scene->getChildren().empty() ? scene : scene->getChildren().front().get();
        std::fprintf(stderr, "drumkit: scene %s (%s) on stage t=%.6f\n", scene->typeName(),
                     top->typeName(), monotonicSeconds());
    }
    m_loggedScene = scene;
    // The panels of the play surface, by their tags: music library, recordings, settings.
    static constexpr int kPanels[] = {700, 800, 900};
    GameLayer* surface = GameScene::findPlaySurface();
    int open = 0;
    for (int i = 0; i < 3; ++i) {
        if (surface && surface->getChildByTag(kPanels[i])) open |= 1 << i;
    }
    // A prompt is a new node each time; its text is logged once.
    engine::Node* prompt = surface ? surface->getChildByTag(GameLayerTag::kPrompt) : nullptr;
    if (prompt && m_loggedPrompt != prompt) {
        if (auto* label = dynamic_cast<const engine::Label*>(
                prompt->getChildByTag(GameLayerTag::kPromptLabel))) {
            std::fprintf(stderr, "drumkit: prompt \"%s\"\n", label->getString().c_str());
        }
    }
    m_loggedPrompt = prompt;
    for (int i = 0; i < 3; ++i) {
        const int bit = 1 << i;
        if ((open & bit) == (m_loggedPanels & bit)) continue;
        std::fprintf(stderr, "drumkit: panel %d %s\n", kPanels[i],
                     (open & bit) ? "opened" : "closed");
    }
    m_loggedPanels = open;
}

}  // namespace webhost
