// Touch-to-hit: which pad a finger plays, which pad it holds, slides from pad to pad, and hits
// that come from no finger (MIDI notes).

#include <map>
#include <vector>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "GameLayer.h"
#include "SettingsKeys.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "record/SoundClock.h"

using namespace engine;

bool GameLayer::isOnBarOrBoard(Vec2 point) const {
    const Vec2 world = convertToWorldSpace(point);
    for (const Sprite* cover : {tabBar, logoBoard}) {
        if (cover && cover->isShownWithAncestors() &&
            cover->getWorldBoundingBox().containsPoint(world))
            return true;
    }
    return false;
}

bool GameLayer::isOnPad(const DrumSprite& pad, Vec2 point) const {
    return !isOnBarOrBoard(point) && pad.headContains(convertToWorldSpace(point));
}

DrumSprite* GameLayer::touchOnSprite(Vec2 point) const {
    if (isOnBarOrBoard(point)) return nullptr;
    const Vec2 world = convertToWorldSpace(point);
    for (DrumSprite* pad : drumSprites) {
        if (pad && pad->headContains(world)) return pad;
    }
    return nullptr;
}

void GameLayer::hitPad(DrumSprite* pad, Touch* touch) {
    touchDrumMap[touch->getId()] = pad;
    const float volume = SettingsKeys::drumVolume(pad->getTag());
    const int64_t sounded = pad->play(volume);
    pad->toggle(true);
    // A silent hit (its pad held by another finger) counts where a live hit sounds now.
    if (m_take.isRunning())
        recordEvent(pad->getTag(), sounded >= 0 ? sounded : SoundClock::now().live, volume);
}

void GameLayer::releaseTouch(Touch* touch) {
    auto it = touchDrumMap.find(touch->getId());
    if (it == touchDrumMap.end()) return;
    RefPtr<DrumSprite> held = it->second;
    touchDrumMap.erase(it);
    if (held) held->toggle(false);
}

bool GameLayer::isOnMenuItem(Vec2 worldPoint) const {
    if (!menu || !menu->isShownWithAncestors()) return false;
    for (const auto& child : menu->getChildren()) {
        if (dynamic_cast<const MenuItem*>(child.get()) && child->isShownWithAncestors() &&
            child->getWorldBoundingBox().containsPoint(worldPoint))
            return true;
    }
    return false;
}

void GameLayer::onTouchesBegan(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        // The menu takes one touch at a time; any other that lands on an item is the menu's
        // too, for as long as it lasts, and never plays a pad.
        if (isOnMenuItem(touch->getLocation())) {
            menuTouches.insert(touch->getId());
            continue;
        }
        if (DrumSprite* pad = touchOnSprite(convertToNodeSpace(touch->getLocation())))
            hitPad(pad, touch);
    }
}

void GameLayer::onTouchesMoved(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        if (menuTouches.count(touch->getId())) continue;
        const Vec2 point = convertToNodeSpace(touch->getLocation());
        DrumSprite* pad = touchOnSprite(point);
        auto it = touchDrumMap.find(touch->getId());
        if (it != touchDrumMap.end() && it->second && !isOnPad(*it->second, point)) {
            releaseTouch(touch);
        }
        if (pad && !pad->isSelected()) {
            releaseTouch(touch);
            hitPad(pad, touch);
        }
    }
}

void GameLayer::onTouchesEnded(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        menuTouches.erase(touch->getId());
        releaseTouch(touch);
    }
}

void GameLayer::onTouchesCancelled(const std::vector<Touch*>& touches) {
    onTouchesEnded(touches);
}

namespace {

// A bounce would stop a pad still flying in where it is; running actions at rest scale are
// that flight, so such a pad only sounds.
bool isFlyingIn(DrumSprite& pad) {
    return pad.getNumberOfRunningActions() > 0 && pad.getScale() == 1.0f;
}

}  // namespace

void GameLayer::showPadFromInput(int padIndex, const PadStroke& stroke, int64_t sampleTime,
                                 float volume) {
    if (padIndex < 0 || padIndex >= currentPadCount()) return;
    auto* pad = dynamic_cast<DrumSprite*>(getChildByTag(padIndex));
    if (!pad) return;
    if (!isFlyingIn(*pad)) pad->bounceOnly();
    if (m_take.isRunning()) recordEvent(padIndex, sampleTime, volume, stroke);
}

void GameLayer::playPadFromInput(int padIndex, const PadStroke& stroke, int64_t sampleTime) {
    if (padIndex < 0 || padIndex >= currentPadCount()) return;
    auto* pad = dynamic_cast<DrumSprite*>(getChildByTag(padIndex));
    if (!pad) return;
    const bool flyingIn = isFlyingIn(*pad);
    const float volume = SettingsKeys::drumVolume(padIndex);
    const int64_t sounded = pad->strike(volume, !flyingIn, sampleTime, 0, stroke);
    if (m_take.isRunning())
        recordEvent(padIndex, sounded >= 0 ? sounded : sampleTime, volume, stroke);
}
