/*
 * Puts a key cap on the pads of the current play surface and decides when the caps are seen.
 * update spots a new surface by comparing pointers, empties the cap list and has attach build
 * hidden caps; show, toggle and the timed fade then work on that same list. The list only borrows
 * the caps, since their pads own them, so it must be emptied before a new surface fills it.
 */
#include "desktop/KeyHints.h"

#include "DrumKitTables.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/PadKeyboard.h"
#include "engine/action/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace desktop {

void KeyHints::update(double nowSeconds) {
    GameLayer* surface = GameScene::findPlaySurface();
    if (surface != m_surface) {
        m_surface = surface;
        // The old pointers are dropped without being used, since the pads that owned those caps
        // may be gone along with the old surface.
        m_caps.clear();
        if (!surface) return;
        attach(surface);
        if (m_firstRun) {
            show(true);
            // With the surface first seen at 10.0 s, the fade starts on the first update at or
            // after 16.0 s.
            m_hideAt = nowSeconds + kFirstRunSeconds;
        }
    }
    if (m_hideAt >= 0 && nowSeconds >= m_hideAt) {
        m_hideAt = -1;
        // Cleared as the fade starts, not when it ends, so a toggle during the fade brings the
        // hints back.
        m_shown = false;
        for (engine::Node* cap : m_caps) {
            cap->stopAllActions();
            cap->runAction(engine::Sequence::create(
                {engine::FadeOut::create(0.5f),
                 engine::CallFunc::create([cap] { cap->setVisible(false); })}));
        }
    }
}

void KeyHints::toggle() {
    // A key press cancels the pending first-run fade; otherwise hints called up by hand would
    // vanish when that time came.
    m_hideAt = -1;
    show(!m_shown);
}

void KeyHints::show(bool shown) {
    m_shown = shown;
    for (engine::Node* cap : m_caps) {
        // A fade still running would go on dimming the cap and then hide it, so it is stopped
        // before the full opacity is put back.
        cap->stopAllActions();
        cap->setOpacity(255);
        cap->setVisible(shown);
    }
}

void KeyHints::attach(GameLayer* surface) {
    for (int pad = 0; pad < currentPadCount(); ++pad) {
        engine::Node* drum = surface->getChildByTag(pad);
        const std::string key = keyCapForPad(pad);
        // Pads without a node or a key get no cap, so m_caps can be shorter than the pad count and
        // its index is not a pad number.
        if (!drum || key.empty()) continue;
        engine::Sprite* cap =
            engine::Sprite::create(key.size() > 1 ? "key_hint_wide.png" : "key_hint.png");
        if (!cap) continue;
        const engine::Size padSize = drum->getContentSize();
        cap->setPosition(padSize.width / 2, padSize.height / 2);
        cap->setTag(kCapTag);
        // Lets the labels inside fade together with the cap, since the fade runs on the cap alone.
        cap->setCascadeOpacityEnabled(true);
        cap->setVisible(false);
        const engine::Size size = cap->getContentSize();
        if (engine::Label* letter =
                engine::Label::createWithSystemFont(key, "Arial", key.size() > 1 ? 20.0f : 28.0f)) {
            // On the cap's face, which sits a little above its middle.
            letter->setPosition(size.width / 2, size.height / 2 + 4);
            letter->setColor({255, 236, 200});
            cap->addChild(letter);
        }
        // Shift with the key plays the pad's other sound (the closed hi-hat): said under the cap.
        if (shiftedNoteForPad(pad) != 0) {
            if (engine::Label* shifted =
                    engine::Label::createWithSystemFont("Shift: closed", "Arial", 16.0f)) {
                shifted->setPosition(size.width / 2, -10);
                shifted->setColor({255, 236, 200});
                cap->addChild(shifted);
            }
        }
        drum->addChild(cap, 100);
        m_caps.push_back(cap);
    }
}

}  // namespace desktop
