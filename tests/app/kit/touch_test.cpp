#include <gtest/gtest.h>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "KitFixture.h"
#include "KitSounds.h"
#include "SettingsKeys.h"
#include "desktop/PadKeyboard.h"
#include "engine/audio/AudioEngine.h"

using engine::TouchPhase;
using engine::Vec2;

// The kit at rest (pads in place) with helpers to touch it and see what sounded.
class TouchTest : public ::testing::Test {
  protected:
    KitFixture kit;
    GameLayer* layer = nullptr;

    void SetUp() override {
        ASSERT_TRUE(kit.runToGameScene());
        kit.advance(1.5);
        layer = kit.playSurface();
        ASSERT_NE(layer, nullptr);
        kit.audio().takeStartLog();
    }
    void down(int id, Vec2 p) { kit.touch(TouchPhase::Began, id, p); }
    void move(int id, Vec2 p) { kit.touch(TouchPhase::Moved, id, p); }
    void up(int id, Vec2 p) { kit.touch(TouchPhase::Ended, id, p); }
    // The sounds started since the last call, after letting the mixer run one frame.
    std::vector<std::string> sounded() {
        kit.advanceFrame();
        std::vector<std::string> names;
        for (const engine::StartedVoice& v : kit.audio().takeStartLog()) {
            names.push_back(v.sound);
        }
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(TouchTest, HitTestFindsTheTopMostDrawnPadWithEdgesInside) {
    struct Case {
        Vec2 point;
        int pad;  // -1: none
    };
    const Case cases[] = {
        {{640, 255}, 0},  {{782, 255}, 0},
        {{783, 255}, -1},                    // the bass drum's right edge, radius 142
        {{640, 390}, 5},                     // bass drum and tom 3 overlap: tom 3 is on top
        {{910, 135}, 4},  {{170, 280}, 6},   // snare, hi-hat
        {{1000, 490}, 9}, {{640, 690}, -1},  // the 18-inch crash; the logo board
        {{910, 105}, -1},                    // the snare under the menu bar
    };
    for (const Case& c : cases) {
        DrumSprite* pad = layer->touchOnSprite(c.point);
        EXPECT_EQ(pad ? pad->getTag() : -1, c.pad) << c.point.x << "," << c.point.y;
    }
    // The area follows the pad's transform: the bounce's scale widens it.
    engine::Node* kick = layer->getChildByTag(0);
    kick->setScale(1.08f);
    DrumSprite* pad = layer->touchOnSprite({783, 255});
    EXPECT_EQ(pad ? pad->getTag() : -1, 0);
    kick->setScale(1.0f);
}

TEST_F(TouchTest, SecondFingerOnAHeldPadIsSilentUntilTheFirstLifts) {
    down(1, {910, 135});
    EXPECT_EQ(sounded(), Names{"snare.ogg"});
    down(2, {920, 140});
    EXPECT_EQ(sounded(), Names{});
    EXPECT_EQ(layer->getTouchDrumMap().size(), 2u);
    up(1, {910, 135});  // releases the pad although finger 2 still rests on it
    EXPECT_FALSE(static_cast<DrumSprite*>(layer->getChildByTag(4))->isSelected());
    down(3, {900, 130});
    EXPECT_EQ(sounded(), Names{kitSoundTable().voiceFor(4, {}, 1).file});  // the second take
}

TEST_F(TouchTest, SlidingOntoAndBetweenPads) {
    down(1, {640, 690});  // no pad here
    EXPECT_EQ(sounded(), Names{});
    move(1, {640, 510});  // onto tom 3
    EXPECT_EQ(sounded(), Names{"tom3.ogg"});
    for (int i = 0; i < 20; ++i)
        move(1, {630.0f + static_cast<float>(i),
                 500.0f + static_cast<float>(i % 5)});  // moving inside never retriggers
    EXPECT_EQ(sounded(), Names{});
    up(1, {640, 510});

    down(2, {460, 360});  // tom 2
    move(2, {820, 360});  // straight onto the floor tom, tom 2's box left behind
    EXPECT_EQ(sounded(), (Names{"tom2.ogg", "floor.ogg"}));
    EXPECT_FALSE(static_cast<DrumSprite*>(layer->getChildByTag(1))->isSelected());
    move(2, {460, 360});
    EXPECT_EQ(sounded(), Names{kitSoundTable().voiceFor(1, {}, 1).file});
    EXPECT_FALSE(static_cast<DrumSprite*>(layer->getChildByTag(2))->isSelected());
}

TEST_F(TouchTest, MenuItemsKeepTheirTouchesAndTheBarPlaysNothing) {
    down(1, {895, 55});  // the record button, over the snare's head
    move(1, {910, 135});
    up(1, {910, 135});
    EXPECT_EQ(sounded(), Names{});
    down(2, {370, 50});  // bare menu bar over tom 1
    EXPECT_EQ(sounded(), Names{});
    move(2, {370, 150});  // up onto tom 1's head, as from any place off the pads
    EXPECT_EQ(sounded(), Names{"tom1.ogg"});
    move(2, {370, 60});  // down under the bar, where the head does not show: let go
    EXPECT_FALSE(static_cast<DrumSprite*>(layer->getChildByTag(3))->isSelected());
    move(2, {370, 150});
    EXPECT_EQ(sounded(), Names{kitSoundTable().voiceFor(3, {}, 1).file});  // its second take
    up(2, {370, 150});
}

TEST_F(TouchTest, EachHitPlaysAtThePadsStoredVolumeReadAtThatHit) {
    const float volumes[] = {0.5f, 0.25f, 0.0f};
    int take = 0;
    for (float volume : volumes) {
        SettingsKeys::setDrumVolume(4, volume);
        down(1, {910, 135});
        up(1, {910, 135});
        kit.advanceFrame();
        const std::vector<engine::StartedVoice> log = kit.audio().takeStartLog();
        ASSERT_FALSE(log.empty());
        // The firm layer's takes in turn, each at its take's gain times the pad's volume.
        const KitVoice voice = kitSoundTable().voiceFor(4, {}, take++);
        EXPECT_EQ(log.back().sound, voice.file);
        EXPECT_FLOAT_EQ(log.back().gain, volume * voice.gain);
    }
}

// A hit bounces the pad and lights its head with a glow that bounces with it and is gone, hidden,
// about 150 ms later.
TEST_F(TouchTest, AHitBouncesThePadAndLightsItsHeadBriefly) {
    auto* pad = static_cast<DrumSprite*>(layer->getChildByTag(0));
    const auto glowOf = [pad]() -> engine::Node* {
        for (const auto& child : pad->getChildren())
            if (std::string(child->typeName()) == "Sprite") return child.get();
        return nullptr;
    };
    EXPECT_EQ(glowOf(), nullptr) << "no glow before the first hit";
    down(1, {640, 255});
    kit.advance(0.05);
    EXPECT_GT(pad->getScale(), 1.0f);
    engine::Node* glow = glowOf();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isVisible());
    EXPECT_GT(glow->getOpacity(), 60);
    EXPECT_LT(glow->getOpacity(), 255);
    // It covers the drawn head: its centre on the head's, its width the head's.
    EXPECT_EQ(glow->getPosition(),
              Vec2(pad->getContentSize().width / 2, pad->getContentSize().height / 2));
    EXPECT_NEAR(glow->getBoundingBox().size.width, 2 * padHead[0].radius, 0.5);
    kit.advance(0.15);
    EXPECT_FLOAT_EQ(pad->getScale(), 1.0f);
    EXPECT_FALSE(glow->isVisible()) << "nothing is drawn at rest";
    up(1, {640, 255});

    // The next hit lights it again from full.
    down(1, {640, 255});
    kit.advanceFrame();
    EXPECT_TRUE(glow->isVisible());
    EXPECT_GT(glow->getOpacity(), 200);
}

TEST_F(TouchTest, KeysPlayThePadsTheyMirror) {
    const std::pair<const char*, const char*> keys[] = {
        {"e", "crash2.ogg"},   {"y", "tom3.ogg"},  {"o", "crash1.ogg"}, {"a", "openhh.ogg"},
        {"f", "tom2.ogg"},     {"j", "floor.ogg"}, {"l", "ride.ogg"},   {"c", "tom1.ogg"},
        {"Space", "kick.ogg"}, {"m", "snare.ogg"},
    };
    desktop::SyntheticFingers fingers;
    desktop::PadKeyboard keyboard(fingers);
    for (const auto& [key, sound] : keys) {
        const char character = std::string(key) == "Space" ? ' ' : key[0];
        keyboard.handleKey(character, true, false);
        keyboard.handleKey(character, false, false);
        EXPECT_EQ(sounded(), Names{sound}) << key;
    }
    // Holding a key: auto-repeat does not retrigger; the key up releases the pad.
    keyboard.handleKey('m', true, false);
    keyboard.handleKey('m', true, true);
    keyboard.handleKey('m', true, true);
    EXPECT_EQ(sounded(), Names{kitSoundTable().voiceFor(4, {}, 1).file});
    keyboard.handleKey('m', false, false);
    EXPECT_TRUE(layer->getTouchDrumMap().empty());
    // Shift with the hi-hat key (or the key in upper case) plays the closed hi-hat, a firm hit
    // that holds no finger; without Shift the key plays the open one again.
    auto isA = [](const Names& names, const std::string& sound) {
        return names.size() == 1 && names[0].rfind(sound, 0) == 0;
    };
    keyboard.handleKey('a', true, false, true);
    EXPECT_TRUE(layer->getTouchDrumMap().empty());
    keyboard.handleKey('a', false, false, true);
    EXPECT_TRUE(isA(sounded(), "closedhh"));
    keyboard.handleKey('A', true, false);
    keyboard.handleKey('A', false, false);
    EXPECT_TRUE(isA(sounded(), "closedhh"));
    keyboard.handleKey('a', true, false);
    keyboard.handleKey('a', false, false);
    EXPECT_TRUE(isA(sounded(), "openhh"));
}

// The menu follows one touch at a time; a second finger that lands on another item while the
// first holds one is still the menu's and plays nothing, not even when it slides onto a pad.
TEST_F(TouchTest, ATouchThatLandsOnAShownMenuItemNeverPlaysAPad) {
    engine::Node* menu = nullptr;
    for (const auto& child : layer->getChildren()) {
        if (child->getLocalZOrder() == GameLayerTag::kMenuBarZ)
            menu = child->getChildByTag(GameLayerTag::kMenu);
    }
    ASSERT_NE(menu, nullptr);
    // The shown items whose place lies over a pad's drawn head, under the bar.
    std::vector<std::pair<Vec2, DrumSprite*>> overPads;
    for (int tag :
         {GameLayerTag::kLocalMusicItem, GameLayerTag::kRecordItem, GameLayerTag::kRecordListItem,
          GameLayerTag::kSettingItem, GameLayerTag::kGiftItem}) {
        engine::Node* item = menu->getChildByTag(tag);
        ASSERT_NE(item, nullptr) << tag;
        ASSERT_TRUE(item->isVisible()) << tag;
        const Vec2 centre = menu->convertToWorldSpace(item->getPosition());
        for (DrumSprite* pad : layer->getDrumSprites()) {
            if (pad->headContains(centre)) {
                overPads.push_back({centre, pad});
                break;
            }
        }
    }
    ASSERT_GE(overPads.size(), 2u);

    for (size_t held = 0; held < overPads.size(); ++held) {
        for (size_t second = 0; second < overPads.size(); ++second) {
            if (held == second) continue;
            down(1, overPads[held].first);
            down(2, overPads[second].first);
            EXPECT_EQ(sounded(), Names{}) << held << " then " << second;
            const DrumSprite* pad = overPads[second].second;
            move(2, layer->convertToWorldSpace(pad->getPosition()));
            EXPECT_EQ(sounded(), Names{}) << held << " then " << second << " slid onto its pad";
            up(2, pad->getPosition());
            up(1, overPads[held].first);
            EXPECT_TRUE(layer->getTouchDrumMap().empty());
        }
    }
    // The items did their work (a recording, a panel): end it, close it, let the panel slide away.
    layer->endRecord();
    layer->layerLogic();
    kit.advance(0.5);
    // A finger that lands on a pad afterwards plays it.
    down(3, {910, 135});
    EXPECT_EQ(sounded().size(), 1u);
}
