/*
 * Shared pieces for panels that show a list: building menu items from sprite frames, finding a
 * row's name label, sliding a panel in and out, and listening for end events. PlayingRow remembers
 * the marked item and label so that marking another row first restores the previous one. Closing
 * is announced before the slide-out starts, and the caller's callback runs once the animation is
 * over.
 */
#include "panels/ListPanel.h"

#include "engine/action/Actions.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace listpanel {

namespace {
constexpr float kSlideSeconds = 0.4f;
constexpr Color3B kYellow{255, 255, 0};
}  // namespace

MenuItem* makeItem(const char* normal, const char* selected, MenuItem::Callback callback) {
    Sprite* normalImage = Sprite::createWithSpriteFrameName(normal);
    // Only the normal image is required; the selected one is passed on unchecked, and showPressed
    // copes with an item lacking either.
    if (!normalImage) return nullptr;
    return MenuItem::create(normalImage, Sprite::createWithSpriteFrameName(selected),
                            std::move(callback));
}

void showPressed(MenuItem* item, bool pressed) {
    if (!item) return;
    if (Node* normal = item->getNormalImage()) normal->setVisible(!pressed);
    if (Node* selected = item->getSelectedImage()) selected->setVisible(pressed);
}

Label* nameLabelOf(Node* cell, int row) {
    if (!cell) return nullptr;
    Node* rowMenu = cell->getChildByTag(kRowMenuTag);
    // Tags lead to the label: for row 3 the background has tag 3 and its label 3 +
    // kNameLabelTagBase. A missing step gives null.
    Node* background = rowMenu ? rowMenu->getChildByTag(row) : nullptr;
    return background ? dynamic_cast<Label*>(background->getChildByTag(row + kNameLabelTagBase))
                      : nullptr;
}

void slideIn(Node& panel, float height) {
    // Lets the children fade together with the panel.
    panel.setCascadeOpacityEnabled(true);
    panel.setOpacity(0);
    panel.setPosition(0, -height);
    panel.runAction(Spawn::create({EaseIn::create(MoveTo::create(kSlideSeconds, {0, 0}), 0.4f),
                                   FadeIn::create(kSlideSeconds)}));
}

void announceClosing(Node& panel) {
    Director::getInstance()->getEventDispatcher().dispatchCustomEvent(kPanelClosingEvent, &panel);
}

void listenForEndEvent(const char* eventName, std::function<void(Event*)> onEnd) {
    auto* listener = EventListenerCustom::create(eventName, std::move(onEnd));
    Director::getInstance()->getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
}

// Goes by name alone, as listenForEndEvent hands back no listener to remove.
void stopListeningForEndEvent(const char* eventName) {
    Director::getInstance()->getEventDispatcher().removeCustomEventListeners(eventName);
}

void slideOut(Node& panel, std::function<void()> done) {
    announceClosing(panel);
    // A slide-in still running would otherwise move and fade the panel against the slide-out.
    panel.stopAllActions();
    panel.runAction(Sequence::create(
        {Spawn::create(
             {EaseOut::create(MoveTo::create(kSlideSeconds, {0, -panel.getContentSize().height}),
                              0.4f),
              FadeOut::create(kSlideSeconds)}),
         CallFunc::create(std::move(done))}));
}

// Releasing comes before pressing, so pressing the same item again leaves it pressed; null just
// releases the old one.
void PlayingRow::pressItem(MenuItem* item) {
    showPressed(m_item.get(), false);
    showPressed(item, true);
    m_item = item;
}

void PlayingRow::markName(Label* label) {
    if (m_nameLabel) m_nameLabel->setColor(Color3B::white());
    // With no label the old one has turned white but is still remembered.
    if (!label) return;
    label->setColor(kYellow);
    m_nameLabel = label;
}

// Restores the looks but keeps both references, so calling it again changes nothing.
void PlayingRow::clear() {
    showPressed(m_item.get(), false);
    if (m_nameLabel) m_nameLabel->setColor(Color3B::white());
}

}  // namespace listpanel
