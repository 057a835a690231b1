#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "HostActivity.h"
#include "desktop/DesktopApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

using namespace engine;

namespace {

struct Returned : EditBoxDelegate {
    std::string text;
    int count = 0;
    void editBoxReturned(EditBox& box) override {
        text = box.getText();
        ++count;
    }
};

}  // namespace

// The whole program headless: while a field is edited the keyboard's pad keys and the back key
// are the field's; afterwards they play and go back to the host again.
TEST(DesktopKeys, AFieldBeingEditedKeepsThePadKeysAndTheBackKey) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("drumkit-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    desktop::Options options;
    options.headless = true;
    options.dataDir = data.string();
    int backClicks = 0;
    {
        desktop::DesktopApp app(options);
        app.setHostInstaller([&](HostMethodRegistry& host) {
            host.add(kHostActivityClassPath, "KeyBackClick", "()V", [&] { ++backClicks; });
        });
        ASSERT_TRUE(app.start());
        app.advance(6.0);  // splash, preloading, the fade to the play surface
        ASSERT_STREQ(app.director().getRunningScene()->typeName(), "GameScene");
        AudioEngine& audio = app.services().audio();
        audio.takeStartLog();

        app.key("a");  // the hi-hat's key plays it
        app.advance(0.1);
        EXPECT_EQ(audio.takeStartLog().size(), 1u);

        Returned returned;
        EditBox* box = EditBox::create({300, 60}, nullptr);
        box->setPosition(640, 600);
        box->setDelegate(&returned);
        app.director().getRunningScene()->addChild(box, 5000);
        box->beginEditing();
        app.key("a");
        app.key("Space");
        app.text("take 2");
        app.key("Backspace");
        app.key("Return");
        app.advance(0.1);
        EXPECT_TRUE(audio.takeStartLog().empty()) << "no pad played while typing";
        EXPECT_EQ(backClicks, 0) << "Backspace and Return stayed in the field";
        EXPECT_EQ(returned.count, 1);
        EXPECT_EQ(returned.text, "take ");

        box->beginEditing();
        app.key("Escape");
        EXPECT_EQ(backClicks, 0) << "Escape only cancelled the field";
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(returned.count, 1);

        app.key("Escape");
        EXPECT_EQ(backClicks, 1) << "with no field edited, Escape is the back key again";
        app.key("a");
        app.advance(0.1);
        EXPECT_EQ(audio.takeStartLog().size(), 1u);
        box->removeFromParent();
    }
    std::filesystem::remove_all(data);
}
