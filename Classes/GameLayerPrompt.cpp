// The prompt: a short message standing on the menu bar that fades away by itself.

#include "GameLayer.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

// At most one prompt stands at a time: one still under kPrompt is removed before the new one is
// added, with its actions stopped first so that its pending removal cannot run.
void GameLayer::addPromptMsg(const char* text, float fadeSeconds) {
    if (Node* old = getChildByTag(GameLayerTag::kPrompt)) {
        old->stopAllActions();
        removePromptMsg(old);
    }
    Sprite* background = Sprite::createWithSpriteFrameName("home_prompt_bg.png");
    if (!background) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint({0.5f, 0});
    // Centred, with its bottom edge 0.1 below the bar's top so that no gap shows; without a bar it
    // stands at the bottom of the layer.
    background->setPosition(visible.width / 2,
                            (tabBar ? tabBar->getContentSize().height : 0) - 0.1f);
    addChild(background, 0, GameLayerTag::kPrompt);
    Label* label = Label::createWithSystemFont(text, "Arial", 40);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(background->getContentSize().width / 2,
                       background->getContentSize().height / 2);
    label->setColor(Color3B::white());
    // A long message (a folder's name) shrinks to fit its box.
    const float room = background->getContentSize().width - 24;
    // With a box 500 wide the room is 476, 12 free on each side; a text 952 wide is scaled to 0.5,
    // a shorter one keeps its size.
    if (label->getContentSize().width > room) label->setScale(room / label->getContentSize().width);
    background->addChild(label, 0, GameLayerTag::kPromptLabel);
    background->runAction(
        Sequence::create({FadeOut::create(fadeSeconds),
                          CallFunc::create([this, background] { removePromptMsg(background); })}));
}

void GameLayer::removePromptMsg(Node* prompt) {
    if (prompt) prompt->removeFromParent();
}
