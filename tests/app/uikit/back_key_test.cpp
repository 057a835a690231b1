// The desktop program's back key (Escape) closes what is on top first: a message box as its
// Cancel, then the open panel; only on the bare play surface does it ask to quit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameLayer.h"
#include "GameScene.h"
#include "MsgBoxManager.h"
#include "desktop/DesktopApp.h"
#include "desktop/QuitPrompt.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "panels/RecordMusicLayer.h"

using namespace engine;

namespace {

// Runs the whole program without a window over a private data folder holding one recording. The
// tests press keys and taps, advance time by hand, and then look at which box, panel or question
// is present.
class BackKey : public ::testing::Test {
  protected:
    void SetUp() override {
        data =
            std::filesystem::temp_directory_path() / ("drumkit-back-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process number may have left.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        // Gives "delete all" something to delete, so the file's survival means something. The
        // temporary stream closes at the end of the statement, before the program starts.
        std::ofstream(data / "take.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>1</key><dict><key>drumTag</key><string>4</string><key>time</key>"
               "<string>0.5</string><key>volume</key><string>1</string></dict>"
               "<key>2</key><dict><key>time</key><string>0.5</string></dict></dict></plist>";
        desktop::Options options;
        options.headless = true;
        options.dataDir = data.string();
        app = std::make_unique<desktop::DesktopApp>(options);
        ASSERT_TRUE(app->start());
        app->advance(6.0);  // splash, preloading, the fade to the play surface
        layer = GameScene::findPlaySurface();
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        // The program goes first, while its data folder still exists. The layer pointer belongs to
        // its scene and is not used after this.
        app.reset();
        std::filesystem::remove_all(data);
    }

    // Takes the place as a share of the 1280 wide screen: 0.78515625 gives x = 1005. A frame runs
    // after each phase, so the press is handled before the release arrives.
    void tapItem(float xShare) {
        const Vec2 at(1280 * xShare, 55);
        app->touch(TouchPhase::Began, 1, at);
        app->advanceFrame();
        app->touch(TouchPhase::Ended, 1, at);
        app->advanceFrame();
    }
    MsgBoxManager* shownBox() {
        return MsgBoxManager::topmostUnder(*app->director().getRunningScene());
    }
    bool anyPanel() {
        for (int tag :
             {GameLayerTag::kLocalMusic, GameLayerTag::kRecordList, GameLayerTag::kSetting})
            if (layer->getChildByTag(tag)) return true;
        return false;
    }

    std::filesystem::path data;
    std::unique_ptr<desktop::DesktopApp> app;
    GameLayer* layer = nullptr;
};

}  // namespace

TEST_F(BackKey, AMessageBoxThenThePanelThenTheQuestion) {
    tapItem(0.78515625f);  // the recording library
    app->advance(0.5);
    auto* library =
        dynamic_cast<RecordMusicLayer*>(layer->getChildByTag(GameLayerTag::kRecordList));
    ASSERT_NE(library, nullptr);
    // Called directly instead of tapping the button, as only the box it opens matters here.
    library->menuDeletAllCallback(nullptr);  // "Delete all?" asks
    ASSERT_NE(shownBox(), nullptr);

    app->key("Escape");
    app->advanceFrame();
    EXPECT_EQ(shownBox(), nullptr) << "the box closed";
    EXPECT_TRUE(std::filesystem::exists(data / "take.plist")) << "as Cancel: nothing deleted";
    EXPECT_NE(layer->getChildByTag(GameLayerTag::kRecordList), nullptr) << "the panel stays";

    app->key("Escape");
    app->advance(0.5);
    EXPECT_FALSE(anyPanel());
    EXPECT_EQ(shownBox(), nullptr) << "closing the panel asked nothing";

    // Nothing is left open now, so the same key reaches the last case and brings up the question
    // about quitting.
    app->key("Escape");
    app->advanceFrame();
    ASSERT_TRUE(app->quitPrompt().isShowing());
    app->key("Escape");  // the question's Cancel
    app->advanceFrame();
    EXPECT_FALSE(app->quitPrompt().isShowing());
    EXPECT_FALSE(app->isQuitting());
}

TEST_F(BackKey, EachPanelClosesBeforeAnythingIsAsked) {
    // The shares stand for x = 55, 1005 and 1115 in the bottom row. Each round needs the previous
    // panel gone, since the next tap must reach the play surface.
    for (float item : {0.04296875f, 0.78515625f, 0.87109375f}) {
        SCOPED_TRACE(item);
        tapItem(item);
        app->advance(0.5);
        ASSERT_TRUE(anyPanel());
        app->key("Escape");
        app->advance(0.5);
        EXPECT_FALSE(anyPanel());
        EXPECT_FALSE(app->quitPrompt().isShowing());
    }
}
