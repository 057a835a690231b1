// What --log-events writes to stderr: touches as the engine takes them, panels and the quit box
// as they come and go, each prompt's text, and every sound started with its gain and sample.

#include <chrono>
#include <cstdio>

#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/DesktopApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/TouchInput.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"

namespace desktop {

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
    int open = 0;
    for (int i = 0; i < 3; ++i) {
        if (surface && surface->getChildByTag(kPanels[i])) open |= 1 << i;
    }
    open |= m_quitPrompt.isShowing() ? 8 : 0;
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
}

void DesktopApp::logStartedSounds() {
    for (const engine::StartedVoice& v : audio().takeStartLog()) {
        std::fprintf(stderr, "drumkit: sound %s gain %.3f at sample %lld\n", v.sound.c_str(),
                     v.gain, static_cast<long long>(v.sampleTime));
    }
}

}  // namespace desktop
