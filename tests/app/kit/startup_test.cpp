#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "KitFixture.h"
#include "LoadScene.h"
#include "SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/TransitionFade.h"

TEST(Startup, DesignSizeFollowsTheFrameShape) {
    struct Case {
        int w, h;
        float designW, designH;
    };
    const Case cases[] = {{1920, 1080, 1280, 720},
                          {1280, 720, 1280, 720},
                          {1024, 768, 960, 720},
                          {2160, 1080, 1280, 640}};
    for (const Case& c : cases) {
        KitFixture kit(c.w, c.h);
        ASSERT_TRUE(kit.started);
        const engine::Size design = kit.director().getWinSize();
        EXPECT_FLOAT_EQ(design.width, c.designW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(design.height, c.designH) << c.w << "x" << c.h;
        EXPECT_EQ(kit.director().getVisibleOrigin(), engine::Vec2(0, 0));
    }
}

namespace {

// The preloading scene on stage, or nullptr.
LoadScene* loadScene(KitFixture& kit) {
    engine::Scene* scene = kit.director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<LoadScene*>(scene->getChildren().front().get());
}

bool loadsUnderWay(KitFixture& kit) {
    engine::MainThreadQueue& queue = kit.director().getMainThreadQueue();
    return queue.pendingTasks() > 0 || queue.hasWork();
}

}  // namespace

TEST(Startup, PreloadsThenCallsTheHostOnceAndFadesToTheGameScene) {
    KitFixture kit;
    ASSERT_TRUE(kit.started);
    EXPECT_DOUBLE_EQ(kit.director().getAnimationInterval(), 1.0 / 60.0);
    const double start = kit.now();
    const double frame = 1.0 / 60;

    // The loads start in the splash's first frame, not before the scene is on stage.
    EXPECT_FALSE(loadsUnderWay(kit));
    kit.advanceFrame();
    EXPECT_STREQ(kit.sceneType(), "Scene");
    ASSERT_NE(loadScene(kit), nullptr);
    EXPECT_TRUE(loadsUnderWay(kit));
    EXPECT_EQ(loadScene(kit)->getLoadedCount(), 0);
    // Headless, the decodes take no time and report at the next frame.
    kit.advanceFrame();
    EXPECT_EQ(loadScene(kit)->getLoadedCount(), 6);

    while (kit.calls.empty() && kit.now() - start < 10) kit.advanceFrame();
    ASSERT_EQ(kit.callsOf("showEnterAd"), 1);
    const double adTime = kit.calls[0].seconds;
    // The hand-over comes 2.0 s after the frame that took the last report.
    EXPECT_NEAR(adTime - start, 2 * frame + 2.0, 1e-6);
    EXPECT_STREQ(kit.calls[0].sceneType.c_str(), "Scene");  // still the preloading scene

    // Every pad picture resolves once the atlases are in.
    for (int i = 0; i < currentPadCount(); ++i) {
        EXPECT_NE(engine::context().spriteFrameCache->findSpriteFrame(padImage[padTableIndex(i)]),
                  nullptr)
            << i;
    }

    kit.advanceFrame();
    EXPECT_STREQ(kit.sceneType(), "TransitionFade");
    const double fadeStart = kit.now();
    ASSERT_TRUE(kit.runToGameScene());
    EXPECT_NEAR(kit.now() - fadeStart, 0.5, 1.5 / 60);
    kit.advance(3.0);
    EXPECT_EQ(kit.callsOf("showEnterAd"), 1);
}

// The program starts the loads before its window opens; what has finished by the splash's
// first frame reports in that frame, so the two seconds count from it.
TEST(Startup, LoadsFinishedBeforeTheSplashReportInItsFirstFrame) {
    KitFixture kit(1280, 720, {}, false);
    kit.app.startLoadingEarly();
    kit.director().getMainThreadQueue().waitForTasks();
    kit.director().getMainThreadQueue().drain();
    ASSERT_TRUE(kit.app.applicationDidFinishLaunching());
    const double start = kit.now();

    kit.advanceFrame();
    ASSERT_NE(loadScene(kit), nullptr);
    EXPECT_EQ(loadScene(kit)->getLoadedCount(), 6);
    EXPECT_FALSE(loadsUnderWay(kit)) << "nothing was loaded twice";
    while (kit.calls.empty() && kit.now() - start < 10) kit.advanceFrame();
    ASSERT_EQ(kit.callsOf("showEnterAd"), 1);
    EXPECT_NEAR(kit.calls[0].seconds - start, 1.0 / 60 + 2.0, 1e-6);
    ASSERT_TRUE(kit.runToGameScene());
    EXPECT_NE(kit.playSurface(), nullptr);
}

TEST(Startup, FirstRunWritesDefaultsOnceAndLaterRunsKeepTheSettings) {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("drumkit-firstrun-" + std::to_string(::getpid())))
                                .string();
    std::filesystem::remove_all(dir);
    {
        KitFixture kit(1280, 720, dir);
        ASSERT_TRUE(kit.started);
        kit.advanceFrame();
        EXPECT_TRUE(SettingsKeys::isHaveSaveFileXml());
        for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(i), 1.0f) << i;
        EXPECT_FLOAT_EQ(SettingsKeys::bgVolume(), 1.0f);
        SettingsKeys::setDrumVolume(4, 0.3f);
        SettingsKeys::flush();
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/UserDefault.xml"));
    {
        KitFixture kit(1280, 720, dir);
        ASSERT_TRUE(kit.started);
        kit.advanceFrame();
        EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(4), 0.3f);
        EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(3), 1.0f);
    }
    std::filesystem::remove_all(dir);
}

// A settings file cut short (a disk fault, a copy gone wrong) loses its first-run marker first,
// as the marker is written last; the volumes it still held are the player's and stay, the
// missing ones get their defaults, and the damaged file is kept beside the new one.
TEST(Startup, ADamagedSettingsFileKeepsTheVolumesItStillHeld) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("drumkit-damaged-" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/UserDefault.xml";
    {
        engine::UserDefault before(file);
        before.setBoolForKey(SettingsKeys::kIsHaveSaveFileXml, true);
        before.setFloatForKey(SettingsKeys::kBgVolume, 0.5f);
        for (int i = 0; i < 10; ++i) before.setFloatForKey(SettingsKeys::drumVolumeKey(i), 0.75f);
        before.setFloatForKey(SettingsKeys::drumVolumeKey(3), 0.25f);
        ASSERT_TRUE(before.flush());
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t cut = bytes.find("</string>", bytes.find("drumVolume_3")) + 9;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, cut);
    }
    {
        KitFixture kit(1280, 720, dir);
        ASSERT_TRUE(kit.started);
        kit.advanceFrame();
        EXPECT_TRUE(SettingsKeys::isHaveSaveFileXml());
        EXPECT_FLOAT_EQ(SettingsKeys::bgVolume(), 0.5f);
        for (int i = 0; i < 10; ++i) {
            EXPECT_FLOAT_EQ(SettingsKeys::drumVolume(i), i == 3  ? 0.25f
                                                         : i < 3 ? 0.75f
                                                                 : 1.0f)
                << i;
        }
    }
    int damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("UserDefault.xml.damaged-", 0) == 0) {
            ++damaged;
            std::ifstream in(entry.path(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes.substr(0, cut));
        }
    }
    EXPECT_EQ(damaged, 1);
    engine::UserDefault after(file);
    EXPECT_FLOAT_EQ(after.getFloatForKey(SettingsKeys::drumVolumeKey(3)), 0.25f);
    EXPECT_EQ(after.keptAsidePath(), "");  // the new file is whole
    std::filesystem::remove_all(dir);
}

// In the background nothing moves: the pads in flight hold still;
// back in the foreground they fly on from where they stopped and land.
TEST(Startup, InTheBackgroundNothingMovesAndTheForegroundResumes) {
    KitFixture kit;
    ASSERT_TRUE(kit.runToGameScene());
    kit.advance(0.2);  // the pads are under way
    engine::Scene* scene = kit.director().getRunningScene();
    GameLayer* layer = kit.playSurface();
    ASSERT_NE(layer, nullptr);
    auto positions = [&] {
        std::vector<engine::Vec2> at;
        for (DrumSprite* pad : layer->getDrumSprites()) at.push_back(pad->getPosition());
        return at;
    };
    const std::vector<engine::Vec2> before = positions();

    kit.app.applicationDidEnterBackground();
    kit.advance(1.0);
    EXPECT_EQ(positions(), before);
    kit.app.applicationWillEnterForeground();
    kit.advanceFrame();
    EXPECT_NE(positions(), before);
    kit.advance(2.0);
    EXPECT_EQ(kit.director().getRunningScene(), scene);
    EXPECT_EQ(layer->getChildByTag(0)->getPosition(), engine::Vec2(640, 255));
    EXPECT_EQ(layer->getChildByTag(9)->getPosition(), engine::Vec2(1000, 490));
}

TEST(GameScene, BackKeysCallTheHostOnceAtRelease) {
    KitFixture kit;
    ASSERT_TRUE(kit.runToGameScene());
    int expected = 0;
    for (engine::KeyCode code :
         {engine::KeyCode::Back, engine::KeyCode::Backspace, engine::KeyCode::Return}) {
        kit.key(code, true);
        EXPECT_EQ(kit.callsOf("KeyBackClick"), expected);
        kit.key(code, false);
        EXPECT_EQ(kit.callsOf("KeyBackClick"), ++expected);
    }
    kit.advance(0.5);
    EXPECT_STREQ(kit.sceneType(), "GameScene");  // the app itself does nothing else on back
}

TEST(GameScene, OtherKeysDoNothing) {
    KitFixture kit;
    ASSERT_TRUE(kit.runToGameScene());
    for (engine::KeyCode code : {engine::KeyCode::Menu, engine::KeyCode::Tab}) {
        kit.key(code, true);
        kit.key(code, false);
    }
    EXPECT_EQ(kit.callsOf("KeyBackClick"), 0);
}
