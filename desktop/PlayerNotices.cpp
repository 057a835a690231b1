#include "desktop/PlayerNotices.h"

#include <cstdio>

#include "GameLayer.h"
#include "GameScene.h"

namespace desktop {

namespace {

constexpr float kPromptSeconds = 3.0f;

}  // namespace

void PlayerNotices::tell(const std::string& line, const std::string& prompt) {
    std::fprintf(stderr, "drumkit: %s\n", line.c_str());
    m_waiting.push_back(prompt);
    update();
}

void PlayerNotices::update() {
    if (m_waiting.empty()) return;
    // Before the play surface is on stage, the prompts wait for it.
    GameLayer* surface = GameScene::findPlaySurface();
    if (!surface || surface->getChildByTag(GameLayerTag::kPrompt)) return;
    surface->addPromptMsg(m_waiting.front().c_str(), kPromptSeconds);
    m_waiting.pop_front();
}

}  // namespace desktop
