/*
 * Builds a panel of volume faders and keeps the faders, the numbers above them and the stored
 * volumes in step. init() places the background, title bar and name strip, hooks up touches and
 * keys, starts the opening slide and has resetDrumSetting() add one row per pad. Nodes are not
 * kept in members: later calls find them again by tag, so the tag scheme ties the methods
 * together. A fader's value change goes to slideCallback(), which only redraws the number; a lift
 * or a key step goes through slideCallbackUP(), which plays the pad, stores the volume and
 * flushes.
 */
#include "panels/SettingLayer.h"

#include <cmath>
#include <string>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "RV/RV_ControlSlider.h"
#include "SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "panels/ListPanel.h"
#include "panels/PanelFit.h"

using namespace engine;
using listpanel::makeItem;

namespace {

// The limits a thumb can reach on a track that spans 0 to 1. Through displayNumber() they read as
// 1 and 10.
constexpr float kMinVolume = 0.1f;
constexpr float kMaxVolume = 0.96f;
constexpr Color3B kYellow{255, 255, 0};

// Plates and faders are both children of the background, so a pad id must never equal a plate tag,
// such as 50 for pad 0. Pad 0's number and pad 1's plate both have tag 100, which does no harm
// because the number is looked up among its plate's children.
int plateTag(int padId) {
    return (padId + 1) * 50;
}
int numberTag(int padId) {
    return (padId + 1) * 100;
}

// The extra x offset of a row's group.
float groupOffset(int row) {
    // The limits are exclusive: the row whose index equals kSettingGroupLimit1 is already in the
    // second group.
    if (row < kSettingGroupLimit1) return 0;
    if (row < kSettingGroupLimit2) return kSettingGroupOffset2;
    return kSettingGroupOffset3;
}

// The first term is a left margin in proportion to the width, 100 for a width of 1100; the spacing
// and the group offset are fixed amounts added to it.
float rowX(float width, int row) {
    return static_cast<float>(width / 11.0 + row * static_cast<double>(kSettingRowSpacing) +
                              groupOffset(row));
}

}  // namespace

SettingLayer* SettingLayer::create() {
    return createNode<SettingLayer>();
}

// Rounds to the nearest tenth by adding a half and cutting off the fraction, which is right only
// for volumes that are not negative. 0.96 becomes 9.6, then 10.1, and shows 10; 0.44 becomes 4.4,
// then 4.9, and shows 4.
int SettingLayer::displayNumber(float volume) {
    const float tenths = volume * 10.0f;
    return static_cast<int>(static_cast<double>(tenths) + 0.5);
}

bool SettingLayer::init() {
    if (!Layer::init()) return false;
    if (SpriteFrameCache* frames = context().spriteFrameCache) {
        // The sprites below are made by frame name, so the sheet has to be loaded first.
        frames->addSpriteFramesWithFile("SettingLayer.plist");
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    const float W = visible.width;
    const float H = visible.height;

    Sprite* background = Sprite::createWithSpriteFrameName("home_set_list2_set_bg.png");
    Sprite* titleBar = Sprite::createWithSpriteFrameName("home_set_list1_litle_bg.png");
    Sprite* nameStrip = Sprite::createWithSpriteFrameName("home_set_list3_name_bg.png");
    // These three carry everything else, so the panel is not created without them. A missing
    // button or row sprite further down only leaves that piece out.
    if (!background || !titleBar || !nameStrip) return false;
    background->setAnchorPoint({1, 0});
    background->setPosition(W, 178.5f);
    background->setCascadeOpacityEnabled(true);
    addChild(background, 0, kBackgroundTag);
    const Size bg = background->getContentSize();

    titleBar->setAnchorPoint({0.5f, 0});
    // The title bar's bottom edge lies half a point below the background's top, and the name
    // strip's top half a point above its bottom, so the pieces overlap slightly and leave no gap
    // at the seams.
    titleBar->setPosition(bg.width / 2, bg.height - 0.5f);
    titleBar->setCascadeOpacityEnabled(true);
    background->addChild(titleBar);
    const float titleHeight = titleBar->getContentSize().height;

    nameStrip->setAnchorPoint({0.5f, 1});
    nameStrip->setPosition(bg.width / 2, 0.5f);
    background->addChild(nameStrip, 0, kNameStripTag);
    // Scaled about its bottom right corner where the screen is too low or too narrow for it.
    PanelFit(outlineIn(*this, {background, titleBar, nameStrip}), panelArea(visible), {1, 0})
        .apply(*background);

    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setAnchorPoint({0.5f, 0.5f});
    titleBar->addChild(menu);
    if (MenuItem* close = makeItem("home_music_button06.png", "home_music_button06_on.png",
                                   [this](Ref* sender) { menuCloseCallback(sender); })) {
        close->setPosition(820, titleHeight / 2);
        menu->addChild(close);
    }
    Label* title = Label::createWithSystemFont("Drum Music Set", "Arial", 35);
    title->setColor(Color3B::white());
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(40, titleHeight / 2);
    titleBar->addChild(title);
    if (MenuItem* reset = makeItem("home_music_button07.png", "home_music_button07_on.png",
                                   [this](Ref* sender) { menuResetCallback(sender); })) {
        reset->setPosition(750, titleHeight / 2);
        menu->addChild(reset);
    }

    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* touch, Event*) {
        // The touch is converted into the layer's own space, where the background's bounding box
        // is expressed, so the test also holds while the layer is still sliding.
        Node* panel = getChildByTag(kBackgroundTag);
        if (panel &&
            !panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
            removeLayerAtion();
        }
        return true;  // nothing under the panel gets the touch
    };
    touches->onTouchMoved = [](Touch*, Event*) {};
    touches->onTouchEnded = [](Touch*, Event*) {};
    touches->onTouchCancelled = [](Touch*, Event*) {};
    EventDispatcher& dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

    // Up and Down step the fader under the mouse pointer.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) {
        if (code != KeyCode::Up && code != KeyCode::Down) return;
        const std::optional<Vec2> pointer =
            Director::getInstance()->getEventDispatcher().getPointerLocation();
        // Without a pointer location there is no fader to choose, and the key does nothing.
        if (!pointer) return;
        if (RV_ControlSlider* fader = faderAt(*pointer)) {
            stepFader(fader, code == KeyCode::Up ? 1 : -1);
        }
    };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);

    setCascadeOpacityEnabled(true);
    // The layer starts one screen height below its place and takes 0.4 s to rise to the origin.
    setPosition(0, -H);
    runAction(EaseIn::create(MoveTo::create(0.4f, {0, 0}), 0.4f));
    resetDrumSetting();
    return true;
}

// Needs the background and name strip in place under their tags, and returns without rows when
// either is absent. It only adds nodes: a second call on the same panel would stack another set of
// rows under the same tags.
void SettingLayer::resetDrumSetting() {
    Node* A = getChildByTag(kBackgroundTag);
    Node* B = A ? A->getChildByTag(kNameStripTag) : nullptr;
    if (!A || !B) return;
    const Size a = A->getContentSize();
    const Size b = B->getContentSize();
    const int rows = currentPadCount();
    for (int r = 0; r < rows; ++r) {
        // The row number gives a table index, and the table gives the pad id p. From here on p
        // identifies the pad in tags and in the stored settings, while r only decides the
        // position; the label below must use the same table index to match its fader.
        const int p = settingPadOrder[padTableIndex(r)];
        RV_ControlSlider* fader = RV_ControlSlider::create(
            Sprite::createWithSpriteFrameName("home_set_list2_set_eq_bg.png"),
            Sprite::createWithSpriteFrameName("home_set_list2_set_eq_bg2_on.png"),
            Sprite::createWithSpriteFrameName("home_set_list2_set_eq_button01.png"),
            Sprite::createWithSpriteFrameName("home_set_list2_set_eq_button01_on.png"));
        if (!fader) continue;
        // The slider's track lies along its own x axis; the quarter turn stands it upright.
        fader->setRotation(-90);
        fader->setTag(p);
        fader->setMinimumValue(0);
        fader->setMaximumValue(1);
        fader->setMaximumAllowedValue(kMaxVolume);
        fader->setMinimumAllowedValue(kMinVolume);
        // Set before the targets are added, so showing the stored volume calls neither callback
        // and cannot sound the pad or write the setting.
        fader->setValue(SettingsKeys::drumVolume(p));
        fader->addTarget(this, Control::handler(&SettingLayer::slideCallback),
                         ControlEvent::ValueChanged);
        fader->addTarget(this, Control::handler(&SettingLayer::slideCallbackUP),
                         ControlEvent::TouchUpInside);
        A->addChild(fader);

        Sprite* plate = Sprite::createWithSpriteFrameName("home_set_list2_set_eq_top_bg.png");
        if (plate) {
            A->addChild(plate, 0, plateTag(p));
            const Size size = plate->getContentSize();
            Label* number = Label::createWithSystemFont(
                std::to_string(displayNumber(fader->getValue())), "Arial", 25);
            number->setAnchorPoint({0.5f, 0.5f});
            number->setPosition(size.width / 2, size.height / 2);
            number->setColor(kYellow);
            plate->addChild(number, 0, numberTag(p));
        }

        // Drawn once per row, stacked at the same places.
        for (const float x : {kSettingSeparatorX1, kSettingSeparatorX2}) {
            if (Sprite* line = Sprite::createWithSpriteFrameName("home_set_list2_set_line.png")) {
                line->setPosition(x, a.height / 2);
                A->addChild(line);
            }
            if (Sprite* line = Sprite::createWithSpriteFrameName("home_set_list3_name_line.png")) {
                line->setPosition(x, b.height / 2);
                B->addChild(line);
            }
        }

        Label* padLabel =
            Label::createWithSystemFont(settingPadLabel[padTableIndex(r)], "Arial", 25);
        padLabel->setAnchorPoint({0.5f, 0.5f});
        padLabel->setColor(Color3B::white());
        B->addChild(padLabel);

        // The divisors are fractions of the background's height: at 460 the fader stands at 200
        // and the plate at about 403. The label's x comes from the strip's own width, so it lines
        // up with its fader when the strip is as wide as the background.
        fader->setPosition(rowX(a.width, r), static_cast<float>(a.height / 2.3));
        if (plate) plate->setPosition(rowX(a.width, r), static_cast<float>(a.height / 1.14));
        padLabel->setPosition(rowX(b.width, r), b.height / 2);
    }
}

// The cast yields nullptr both when no child has the tag and when the child is no fader, so
// callers must check the result.
RV_ControlSlider* SettingLayer::faderOf(int padId) const {
    Node* A = getChildByTag(kBackgroundTag);
    return A ? dynamic_cast<RV_ControlSlider*>(A->getChildByTag(padId)) : nullptr;
}

RV_ControlSlider* SettingLayer::faderAt(Vec2 worldPoint) const {
    Node* A = getChildByTag(kBackgroundTag);
    if (!A) return nullptr;
    for (const auto& child : A->getChildren()) {
        auto* fader = dynamic_cast<RV_ControlSlider*>(child.get());
        // Plates and separator lines are children of the background too, and the cast skips them.
        if (!fader || !fader->isVisible()) continue;
        // In the fader's own space the track runs along x; a thumb's height around it counts.
        const Vec2 local = fader->convertToNodeSpace(worldPoint);
        const Size size = fader->getContentSize();
        if (local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height) {
            return fader;
        }
    }
    return nullptr;
}

// Does nothing when the plate or its label is absent, as for a row built without a plate sprite.
void SettingLayer::showNumber(RV_ControlSlider* fader) {
    if (!fader) return;
    const int p = fader->getTag();
    Node* A = getChildByTag(kBackgroundTag);
    Node* plate = A ? A->getChildByTag(plateTag(p)) : nullptr;
    if (auto* number = plate ? dynamic_cast<Label*>(plate->getChildByTag(numberTag(p))) : nullptr) {
        number->setString(std::to_string(displayNumber(fader->getValue())));
    }
}

bool SettingLayer::storeVolume(RV_ControlSlider* fader) {
    const int p = fader->getTag();
    const float value = fader->getValue();
    // Equal values alone are not enough to skip the write: a pad with nothing stored must still
    // get its key, even when the fader already stands at what drumVolume() returns. The fader must
    // not be null, and flushing is left to the caller, so that several stores can share one flush.
    if (SettingsKeys::hasStoredValue(SettingsKeys::drumVolumeKey(p)) &&
        SettingsKeys::drumVolume(p) == value) {
        return false;
    }
    SettingsKeys::setDrumVolume(p, value);
    return true;
}

void SettingLayer::slideCallback(Ref* sender, ControlEvent) {
    showNumber(dynamic_cast<RV_ControlSlider*>(sender));
}

void SettingLayer::slideCallbackUP(Ref* sender, ControlEvent) {
    auto* fader = dynamic_cast<RV_ControlSlider*>(sender);
    if (!fader) return;
    const int p = fader->getTag();
    // The pad sounds once at the new volume; without the pad the volume is still stored.
    if (Node* surface = getParent()) {
        if (auto* pad = dynamic_cast<DrumSprite*>(surface->getChildByTag(p))) {
            pad->play(fader->getValue());
        }
    }
    if (storeVolume(fader)) SettingsKeys::flush();
}

void SettingLayer::stepFader(RV_ControlSlider* fader, int steps) {
    if (!fader) return;
    const float lowest = fader->getMinimumAllowedValue();
    const float highest = fader->getMaximumAllowedValue();
    // Rounds to a whole tenth before stepping, so a fader left between marks lands on one: 0.34 up
    // gives 3 + 1, or 0.4, and 0.96 down gives 10 - 1, or 0.9. The limits apply afterwards: 0.96
    // up would be 1.1 and stays 0.96, and 0.1 down stays 0.1. The pad sounds even when the value
    // could not move.
    const float target = static_cast<float>(std::lround(fader->getValue() * 10.0f) + steps) / 10.0f;
    fader->setValue(std::fmin(highest, std::fmax(lowest, target)));
    slideCallbackUP(fader, ControlEvent::TouchUpInside);
}

void SettingLayer::menuCloseCallback(Ref*) {
    removeLayerAtion();
}

void SettingLayer::menuResetCallback(Ref*) {
    const int rows = currentPadCount();
    bool changed = false;
    for (int r = 0; r < rows; ++r) {
        RV_ControlSlider* fader = faderOf(settingPadOrder[padTableIndex(r)]);
        if (!fader) continue;
        fader->setValue(kResetVolume);
        showNumber(fader);
        // storeVolume() has to stand on the left of the ||: the other way round, the first change
        // would short-circuit the rest and the remaining pads would not be stored. The pads stay
        // silent, since slideCallbackUP() is not involved.
        changed = storeVolume(fader) || changed;
    }
    if (changed) SettingsKeys::flush();
}

void SettingLayer::removeLayerAtion() {
    listpanel::announceClosing(*this);
    // Drops an opening slide still running, or an earlier closing one together with its pending
    // removal, so two moves never pull at the layer at once.
    stopAllActions();
    runAction(Sequence::create(
        {EaseOut::create(MoveTo::create(0.4f, {0, -getContentSize().height}), 0.4f),
         CallFunc::create([this] { removeNode(this); })}));
}

void SettingLayer::removeNode(Node* node) {
    if (node) node->removeFromParent();
}
