// What --log-events writes to stderr: touches as the engine takes them, panels and the quit box
// as they come, come to rest (no action runs in them: they take clicks where they are drawn) and
// go, each prompt's text, and every sound started with its gain and sample.

#include <chrono>
#include <cstdio>

#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/DesktopApp.h"
#include "engine/action/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/TouchInput.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

bool atRest(engine::ActionManager& actions, engine::Node* node) {
    if (actions.numberOfRunningActionsInTarget(node) > 0) return false;
    for (const auto& child : node->getChildren()) {
        if (!atRest(actions, child.get())) return false;
    }
    return true;
}

}  // namespace

void DesktopApp::installEventLog() {
    // On the wall clock each line carries the monotonic time it was handled at, to compare with
    // the time an input was sent.
    const bool wallClock = m_virtualClock == nullptr;
    director().getTouchInput().setObserver([wallClock](engine::TouchPhase phase,
                                                       const engine::FingerReport& finger) {
        static const char* const names[] = {"began", "moved", "ended", "cancelled"};
        const char* name = names[static_cast<int>(phase)];
        if (wallClock) {
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            std::fprintf(stderr, "drumkit: touch %s id=%d at (%.1f, %.1f) t=%.6f\n", name,
                         finger.id, finger.location.x, finger.location.y, t);
        } else {
            std::fprintf(stderr, "drumkit: touch %s id=%d at (%.1f, %.1f)\n", name, finger.id,
                         finger.location.x, finger.location.y);
        }
    });
}

void DesktopApp::logPanels() {
    // The panels of the play surface, by their tags: music library, recordings, settings.
    static constexpr int kPanels[] = {700, 800, 900};
    GameLayer* surface = GameScene::findPlaySurface();
    engine::ActionManager& actions = director().getActionManager();
    int open = 0, resting = 0;
    auto note = [&](engine::Node* node, int bit) {
        if (!node) return;
        open |= bit;
        if (atRest(actions, node)) resting |= bit;
    };
    for (int i = 0; i < 3; ++i)
        note(surface ? surface->getChildByTag(kPanels[i]) : nullptr, 1 << i);
    engine::Scene* scene = director().getRunningScene();
    if (m_quitPrompt.isShowing() && scene) note(scene->getChildByTag(QuitPrompt::kBoxTag), 8);
    // A prompt is a new node each time; its text is logged once.
    engine::Node* prompt = surface ? surface->getChildByTag(GameLayerTag::kPrompt) : nullptr;
    if (prompt && m_loggedPrompt != prompt) {
        if (auto* label = dynamic_cast<const engine::Label*>(
                prompt->getChildByTag(GameLayerTag::kPromptLabel))) {
            std::fprintf(stderr, "drumkit: prompt \"%s\"\n", label->getString().c_str());
        }
    }
    m_loggedPrompt = prompt;
    for (int i = 0; i < 4; ++i) {
        const int bit = 1 << i;
        if ((open & bit) == (m_loggedPanels & bit)) continue;
        const char* name = i < 3 ? nullptr : "quit box";
        if (name) {
            std::fprintf(stderr, "drumkit: %s %s\n", name, (open & bit) ? "shown" : "gone");
        } else {
            std::fprintf(stderr, "drumkit: panel %d %s\n", kPanels[i],
                         (open & bit) ? "opened" : "closed");
        }
    }
    m_loggedPanels = open;
    const int cameToRest = resting & ~m_restingPanels;
    for (int i = 0; i < 4; ++i) {
        if (!(cameToRest & (1 << i))) continue;
        if (i < 3) {
            std::fprintf(stderr, "drumkit: panel %d at rest\n", kPanels[i]);
        } else {
            std::fprintf(stderr, "drumkit: quit box at rest\n");
        }
    }
    m_restingPanels = resting;
}

void DesktopApp::logStartedSounds() {
    for (const engine::StartedVoice& v : audio().takeStartLog()) {
        std::fprintf(stderr, "drumkit: sound %s gain %.3f at sample %lld\n", v.sound.c_str(),
                     v.gain, static_cast<long long>(v.sampleTime));
    }
}

}  // namespace desktop
