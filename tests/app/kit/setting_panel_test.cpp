// The drum settings panel through real touches and keys in virtual time.

#include <filesystem>

#include "DrumKitTables.h"
#include "KitSounds.h"
#include "PanelKit.h"
#include "RV/RV_ControlSlider.h"
#include "SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/UserDefault.h"
#include "panels/SettingLayer.h"

using namespace engine;

class SettingPanel : public PanelKit {
  protected:
    void SetUp() override {
        PanelKit::SetUp();
        // The first run's volumes, made durable.
        for (int p = 0; p < 10; ++p) SettingsKeys::setDrumVolume(p, 1.0f);
        ASSERT_TRUE(SettingsKeys::flush());
    }
    SettingLayer* open() {
        tapItem(GameLayerTag::kSettingItem);
        kit->advance(0.5);
        return panel<SettingLayer>(GameLayerTag::kSetting);
    }
    // The fader's point at `share` of its travel (0 bottom, 1 top), in world space.
    static Vec2 along(RV_ControlSlider* fader, float share) {
        const float length = fader->getBackgroundSprite()->getContentSize().width;
        return fader->convertToWorldSpace({length * share, fader->getContentSize().height / 2});
    }
    Label* number(SettingLayer* panel, int pad) {
        Node* plate = panel->getChildByTag(555)->getChildByTag((pad + 1) * 50);
        return plate ? dynamic_cast<Label*>(plate->getChildByTag((pad + 1) * 100)) : nullptr;
    }
    // The pad sounds the mixer started since the last call, as (pad, gain).
    std::vector<std::pair<int, float>> played() {
        std::vector<std::pair<int, float>> out;
        for (const StartedVoice& v : kit->audio().takeStartLog()) {
            for (int p = 0; p < currentPadCount(); ++p) {
                const std::string& file = padSoundFile[padTableIndex(p)];
                const std::string stem = file.substr(0, file.rfind('.'));
                if (v.sound == file || v.sound.rfind(stem + "_", 0) == 0)
                    out.push_back({p, v.gain});
            }
        }
        return out;
    }
    std::string settingsFile() {
        return kit->engine.services.files().getWritablePath() + UserDefault::kFileName;
    }
};

// Rows, labels and numbers as laid out: first fader "HH-1" for pad 6, last "BD" for pad 0; the
// first-run volume 1.0 shows 10 with the thumb at the top end; numbers for other volumes.
TEST_F(SettingPanel, RowsLabelsAndNumbers) {
    SettingsKeys::setDrumVolume(3, 0.94f);
    SettingsKeys::setDrumVolume(1, 0.1f);
    SettingsKeys::setDrumVolume(2, 0.96f);
    SettingLayer* settings = open();
    ASSERT_NE(settings, nullptr);
    Node* faders = settings->getChildByTag(555);
    std::vector<std::pair<float, int>> byX;  // fader x, pad
    for (const auto& child : faders->getChildren()) {
        if (auto* f = dynamic_cast<RV_ControlSlider*>(child.get()))
            byX.push_back({f->getPosition().x, f->getTag()});
    }
    std::sort(byX.begin(), byX.end());
    std::vector<int> order;
    for (const auto& [x, pad] : byX) order.push_back(pad);
    EXPECT_EQ(order, (std::vector<int>{6, 7, 8, 9, 3, 1, 5, 2, 4, 0}));
    // Wider gaps between the three groups.
    EXPECT_FLOAT_EQ(byX[4].first - byX[3].first, 70 + 45);
    EXPECT_FLOAT_EQ(byX[9].first - byX[8].first, 70 + 45);
    EXPECT_FLOAT_EQ(byX[1].first - byX[0].first, 70);
    EXPECT_EQ(settingPadLabel[padTableIndex(0)], "HH-1");
    EXPECT_EQ(settingPadLabel[padTableIndex(9)], "BD");

    const struct {
        int pad;
        const char* shown;
    } numbers[] = {{6, "10"}, {3, "9"}, {1, "1"}, {2, "10"}};
    for (const auto& n : numbers) EXPECT_EQ(number(settings, n.pad)->getString(), n.shown) << n.pad;
    EXPECT_FLOAT_EQ(settings->faderOf(6)->getValue(), 1.0f);
    const struct {
        float volume;
        int shown;
    } display[] = {{0, 0}, {0.04f, 0}, {0.05f, 1}, {0.1f, 1}, {0.94f, 9}, {0.96f, 10}, {1, 10}};
    for (const auto& d : display) EXPECT_EQ(SettingLayer::displayNumber(d.volume), d.shown);
}

// A drag changes the number at once and stores nothing; the lift stores the clamped value and
// plays the pad once at it, also when the finger lifts far from the fader. Bottom gives 0.1,
// top 0.96.
TEST_F(SettingPanel, DragsClampStoreAtTheLiftAndPreviewOnce) {
    SettingLayer* settings = open();
    RV_ControlSlider* hihat = settings->faderOf(6);
    ASSERT_NE(hihat, nullptr);
    played();
    const struct {
        float share;   // where the finger goes along the fader
        float stored;  // what the lift stores
        const char* shown;
    } drags[] = {{0.0f, 0.1f, "1"}, {1.0f, 0.96f, "10"}, {0.5f, 0.5f, "5"}};
    int take = 0;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.share);
        const float before = SettingsKeys::drumVolume(6);
        down(along(hihat, 0.3f));
        kit->advanceFrame();
        move(along(hihat, d.share));
        kit->advanceFrame();
        EXPECT_EQ(number(settings, 6)->getString(), d.shown);
        EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(6), before);
        EXPECT_TRUE(played().empty());
        up(Vec2(100, 700));  // far away
        kit->advance(0.1);
        EXPECT_NEAR(SettingsKeys::drumVolume(6), d.stored, 0.01f);
        EXPECT_EQ(UserDefault(settingsFile()).getFloatForKey("drumVolume_6"),
                  SettingsKeys::drumVolume(6));  // durable
        const auto sounds = played();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].first, 6);
        // The hi-hat's firm takes in turn, each at its own gain.
        EXPECT_NEAR(sounds[0].second, d.stored * kitSoundTable().voiceFor(6, {}, take++).gain,
                    0.01f);
    }
}

// Reset sets every fader to 0.96, shows 10 and stores 0.96 for all ten pads, playing nothing.
TEST_F(SettingPanel, ResetStoresPoint96Everywhere) {
    SettingsKeys::setDrumVolume(0, 0.3f);
    SettingLayer* settings = open();
    played();
    Node* title = settings->getChildByTag(555)->getChildren()[0].get();
    MenuItem* reset = dynamic_cast<MenuItem*>(find(title, [](Node* n) {
        auto* item = dynamic_cast<MenuItem*>(n);
        return item && std::abs(item->getPosition().x - 750) < 0.5f;
    }));
    tapNode(reset);
    for (int p = 0; p < 10; ++p) {
        EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(p), 0.96f) << p;
        EXPECT_FLOAT_EQ(settings->faderOf(p)->getValue(), 0.96f);
        EXPECT_EQ(number(settings, p)->getString(), "10");
    }
    EXPECT_TRUE(played().empty());
}

// Up and Down step the fader under the mouse pointer, stored and previewed at once; nothing
// happens without a fader under the pointer; the file is rewritten only when a value changes.
TEST_F(SettingPanel, UpAndDownStepTheFaderUnderThePointer) {
    SettingLayer* settings = open();
    RV_ControlSlider* snare = settings->faderOf(4);
    EventDispatcher& dispatcher = kit->director().getEventDispatcher();
    played();
    const auto press = [&](KeyCode code) {
        kit->key(code, true);
        kit->key(code, false);
        kit->advanceFrame();
    };
    dispatcher.setPointerLocation(along(snare, 0.5f));
    const struct {
        KeyCode key;
        float volume;
    } steps[] = {{KeyCode::Down, 0.9f},
                 {KeyCode::Down, 0.8f},
                 {KeyCode::Up, 0.9f},
                 {KeyCode::Up, 0.96f},
                 {KeyCode::Up, 0.96f}};
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(4), s.volume);
        EXPECT_EQ(played().size(), 1u);
    }
    EXPECT_EQ(number(settings, 4)->getString(), "10");
    for (int i = 0; i < 12; ++i) press(KeyCode::Down);
    EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(4), 0.1f);

    // At the bottom already: the file stays as it is.
    const auto written = std::filesystem::last_write_time(settingsFile());
    press(KeyCode::Down);
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile()), written);

    played();
    dispatcher.setPointerLocation(Vec2(100, 700));
    press(KeyCode::Up);
    EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(4), 0.1f);
    EXPECT_TRUE(played().empty());
}

// A touch inside the panel on no control does nothing and reaches no pad; one outside closes
// the panel.
TEST_F(SettingPanel, TouchesInsideAreSwallowedAndOutsideClose) {
    SettingLayer* settings = open();
    played();
    Node* background = settings->getChildByTag(555);
    const Rect box = background->getBoundingBox();
    tap(settings->convertToWorldSpace({box.minX() + 20, box.minY() + 20}));
    kit->advance(0.5);
    EXPECT_TRUE(played().empty());
    EXPECT_NE(layer->getChildByTag(GameLayerTag::kSetting), nullptr);
    tap(settings->convertToWorldSpace({box.minX() - 30, box.midY()}));  // over a pad, outside
    EXPECT_TRUE(played().empty());
    kit->advance(0.5);
    EXPECT_EQ(layer->getChildByTag(GameLayerTag::kSetting), nullptr);
}
