// The gift item on the desktop: the About box with the version, the data folders, the keys
// and the credits, and the ways it closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "desktop/AboutBox.h"
#include "desktop/Credits.h"
#include "desktop/DesktopApp.h"
#include "desktop/QuitPrompt.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "support/FindNode.h"

namespace {

namespace fs = std::filesystem;

constexpr engine::Vec2 kGiftItem{1225, 55};

// The desktop program headless with its own host, on the play surface.
class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(data);
        options.headless = true;
        options.dataDir = data.string();
        options.musicDirs = {data.string()};
        app = std::make_unique<desktop::DesktopApp>(options);
        ASSERT_TRUE(app->start());
        app->advance(4.5);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(data);
    }

    void tap(engine::Vec2 at) {
        app->touch(engine::TouchPhase::Began, 1, at);
        app->advanceFrame();
        app->touch(engine::TouchPhase::Ended, 1, at);
        app->advance(0.3);
    }
    engine::Node* box() { return scene()->getChildByTag(desktop::AboutBox::kBoxTag); }
    engine::Scene* scene() { return app->director().getRunningScene(); }
    // Every label's text in the box, one line each.
    std::string boxText() {
        std::string text;
        std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
            for (const auto& child : node->getChildren()) {
                if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
                    text += label->getString() + "\n";
                }
                collect(child.get());
            }
        };
        if (box()) collect(box());
        return text;
    }

    const fs::path data =
        fs::temp_directory_path() / ("drumkit-about-" + std::to_string(::getpid()));
    desktop::Options options;
    std::unique_ptr<desktop::DesktopApp> app;
};

TEST_F(AboutBoxTest, TheGiftItemShowsTheVersionTheFoldersTheKeysAndTheCredits) {
    ASSERT_EQ(box(), nullptr);
    tap(kGiftItem);
    ASSERT_NE(box(), nullptr) << "the gift item shows nothing";
    const std::string text = boxText();
    EXPECT_NE(text.find(std::string("drumkit ") + DRUMKIT_VERSION), std::string::npos) << text;
    EXPECT_NE(text.find(data.string()), std::string::npos) << "where recordings are kept";
    EXPECT_NE(text.find((data / "UserDefault.xml").string()), std::string::npos) << text;
    for (const char* pad : {"bass drum", "snare", "hi-hat", "ride", "floor tom"}) {
        EXPECT_NE(text.find(pad), std::string::npos) << pad;
    }
    EXPECT_NE(text.find("Space\nbass drum"), std::string::npos) << "each key beside its pad";
    // Credits are wrapped over lines: every word of each shows, in order.
    std::string words;
    for (char c : text) words += c == '\n' ? ' ' : c;
    for (const desktop::Credit& credit : desktop::credits()) {
        EXPECT_NE(words.find(credit.subject), std::string::npos) << credit.subject;
        EXPECT_NE(words.find(credit.text), std::string::npos) << credit.text;
    }
    // The gift item lies under the panel now: the box takes the tap and stays alone.
    engine::Node* shown = box();
    tap(kGiftItem);
    EXPECT_EQ(box(), shown);
    int boxes = 0;
    for (const auto& child : scene()->getChildren()) {
        if (child->getTag() == desktop::AboutBox::kBoxTag) ++boxes;
    }
    EXPECT_EQ(boxes, 1);
}

TEST_F(AboutBoxTest, ClosesWithOkATapOutsideOrTheBackKeyButNotATapOnThePanel) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"OK button",
         [&] {
             engine::Node* ok = testsupport::findNode(box(), [](engine::Node* n) {
                 return dynamic_cast<engine::MenuItem*>(n) != nullptr;
             });
             ASSERT_NE(ok, nullptr);
             const engine::Rect r = ok->getWorldBoundingBox();
             tap({r.midX(), r.midY()});
         }},
        {"tap outside the panel",
         [&] {
             tap({20, 360});
         }},
        {"back key", [&] { app->key("Escape"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        tap(kGiftItem);
        ASSERT_NE(box(), nullptr);
        tap({640, 360});  // on the panel's text
        ASSERT_NE(box(), nullptr) << "a tap on the panel closed the box";
        way.close();
        app->advance(0.3);
        EXPECT_EQ(box(), nullptr);
        EXPECT_FALSE(app->quitPrompt().isShowing()) << "closing the box asked to quit";
    }
    // With the box gone, the back key asks to quit again.
    app->key("Escape");
    app->advance(0.3);
    EXPECT_TRUE(app->quitPrompt().isShowing());
}

}  // namespace
