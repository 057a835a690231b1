#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/DesktopApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "panels/RecordMusicLayer.h"
#include "support/FindNode.h"

// The whole program headless in virtual time with the desktop host (its demo songs, no other
// music), a data folder of its own, and helpers to touch what is on screen and to read what
// the mixer started.
class RecordJourney : public ::testing::Test {
  protected:
    static constexpr int kRate = engine::AudioEngine::kSampleRate;

    struct Played {
        int pad;         // -1 for a sound that is no pad's
        int64_t sample;  // where its first frame played
    };

    void SetUp() override {
        ::setenv("DRUMKIT_RESOURCES", DRUMKIT_TEST_RESOURCES, 1);
        root =
            std::filesystem::temp_directory_path() /
            ("drumkit-journey-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "music");
        desktop::Options options;
        options.headless = true;
        options.dataDir = (root / "data").string();
        options.musicDirs = {(root / "music").string()};
        app = std::make_unique<desktop::DesktopApp>(options);
        ASSERT_TRUE(app->start());
        for (int i = 0; i < 600 && !layer; ++i) {
            app->advanceFrame();
            layer = playSurface();
        }
        ASSERT_NE(layer, nullptr);
        app->advance(1.5);  // pads and menu bar in place
        app->audio().takeStartLog();
    }
    void TearDown() override {
        app.reset();
        std::filesystem::remove_all(root);
    }

    GameLayer* playSurface() { return GameScene::findPlaySurface(); }

    // The first node under `node` (depth first) that `match` accepts.
    static engine::Node* find(engine::Node* node, const std::function<bool(engine::Node*)>& match) {
        return testsupport::findNode(node, match);
    }
    // A menu bar item by its tag.
    engine::MenuItem* barItem(int tag) {
        // The menu bar's menu, on the bar that stands on the play surface (rows have menus
        // tagged 1000 too).
        engine::Node* menu = find(layer, [this](engine::Node* n) {
            return n->getTag() == 1000 && std::string(n->typeName()) == "Menu" && n->getParent() &&
                   n->getParent()->getParent() == layer;
        });
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    RecordMusicLayer* panel() { return dynamic_cast<RecordMusicLayer*>(layer->getChildByTag(800)); }
    // A button of a row of the open panel: 0 play, 1 delete, 2 rename (in the order made).
    engine::MenuItem* rowButton(int row, int which) {
        RecordMusicLayer* open = panel();
        engine::TableViewCell* cell = open ? open->getTableView()->cellAtIndex(row) : nullptr;
        engine::Node* buttons = cell ? cell->getChildByTag(1000) : nullptr;
        if (!buttons || which >= buttons->getChildrenCount()) return nullptr;
        return dynamic_cast<engine::MenuItem*>(
            buttons->getChildren()[static_cast<size_t>(which)].get());
    }

    static engine::Vec2 centre(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    void down(int id, engine::Vec2 p) { app->touch(engine::TouchPhase::Began, id, p); }
    void up(int id, engine::Vec2 p) { app->touch(engine::TouchPhase::Ended, id, p); }
    // A finger taps the point: down, a frame, up, a frame.
    void tap(engine::Vec2 p) {
        down(20, p);
        app->advanceFrame();
        up(20, p);
        app->advanceFrame();
    }
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centre(node));
    }
    engine::Vec2 padPoint(int pad) {
        for (DrumSprite* sprite : layer->getDrumSprites()) {
            if (sprite->getTag() == pad) return sprite->getPosition();
        }
        return {};
    }

    // The pad sounds the mixer started since the last call.
    std::vector<Played> takePlayed() {
        std::vector<Played> played;
        for (const engine::StartedVoice& voice : app->audio().takeStartLog()) {
            int pad = -1;
            for (int i = 0; i < currentPadCount(); ++i) {
                const std::string& file = padSoundFile[padTableIndex(i)];
                const std::string stem = file.substr(0, file.rfind('.'));
                if (voice.sound == file || voice.sound.rfind(stem + "_", 0) == 0) pad = i;
            }
            played.push_back({pad, voice.sampleTime});
        }
        return played;
    }
    // The song's frame that sounds at sample 0 of the mixer's clock, were it playing then: the
    // song's place on the clock, constant while it plays on.
    int64_t songOffset() {
        engine::AudioEngine& audio = app->audio();
        return std::llround(audio.music().positionSeconds() * kRate) - audio.heardSample();
    }

    std::vector<std::string> recordingFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / "data")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 6 && name.substr(name.size() - 6) == ".plist") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dataPath(const std::string& name) const { return (root / "data" / name).string(); }

    std::filesystem::path root;
    std::unique_ptr<desktop::DesktopApp> app;
    GameLayer* layer = nullptr;

  private:
    static inline int s_counter = 0;
};
