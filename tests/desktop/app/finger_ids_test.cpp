#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/DesktopApp.h"
#include "desktop/SyntheticFingers.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

using Source = desktop::SyntheticFingers::Source;

TEST(SyntheticFingers, SourcesNeverShareAnIdAndFreedIdsComeBack) {
    desktop::SyntheticFingers fingers;
    struct Case {
        Source source;
        int key;
    };
    // The same keys from both sources, and a script finger named like a keyboard finger.
    const Case cases[] = {{Source::Keyboard, 0},  {Source::Script, 0},  {Source::Keyboard, 4},
                          {Source::Script, 1000}, {Source::Script, -1}, {Source::Keyboard, 9},
                          {Source::Script, 1001}};
    std::set<int> ids;
    for (const Case& c : cases) {
        const int id = fingers.acquire(c.source, c.key);
        EXPECT_GE(id, desktop::SyntheticFingers::kFirstId);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
        EXPECT_EQ(fingers.acquire(c.source, c.key), id);  // held: the same id again
        EXPECT_EQ(fingers.find(c.source, c.key), id);
    }
    const int freed = fingers.release(Source::Script, 0);
    EXPECT_EQ(fingers.find(Source::Script, 0), -1);
    EXPECT_EQ(fingers.release(Source::Script, 0), -1);
    EXPECT_EQ(fingers.acquire(Source::Script, 7), freed);  // the lowest free id
}

// The kit at rest in the headless program, with a script finger named like the keyboard's
// first finger landing while a key holds a pad: both pads are held, each by its own finger.
TEST(SyntheticFingers, AScriptFingerAndAKeyHoldTwoPads) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("drumkit-fingers-" + std::to_string(::getpid()));
    {
        desktop::Options options;
        options.headless = true;
        options.dataDir = data.string();
        desktop::DesktopApp app(options);
        app.setHostInstaller([](engine::HostMethodRegistry&) {});
        ASSERT_TRUE(app.start());
        app.advance(6.0);
        GameLayer* layer = GameScene::findPlaySurface();
        ASSERT_NE(layer, nullptr);

        app.input().key(' ', engine::KeyCode::Character, true, false);  // the bass drum
        app.touch(engine::TouchPhase::Began, desktop::SyntheticFingers::kFirstId, {910, 135});
        EXPECT_EQ(layer->getTouchDrumMap().size(), 2u);
        app.touch(engine::TouchPhase::Ended, desktop::SyntheticFingers::kFirstId, {910, 135});
        EXPECT_EQ(layer->getTouchDrumMap().size(), 1u);  // the key still holds its pad
        app.input().key(' ', engine::KeyCode::Character, false, false);
        EXPECT_TRUE(layer->getTouchDrumMap().empty());
    }
    std::filesystem::remove_all(data);
}

}  // namespace
