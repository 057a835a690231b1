/*
 * Checks who receives a key press in the complete program, run without a window: the text field
 * being edited, the drum pads, the key hints or the host's back key. Each test starts the program,
 * waits for the play surface, puts an edit box into the running scene and sends keys before,
 * during and after editing. The results are read from the audio start log, the touch map, the
 * hints' state and counters filled by callbacks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameLayer.h"
#include "GameScene.h"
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

// Keeps the text as it was when the field returned, and counts the returns so that a cancelled
// edit can be told from a finished one.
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
        // The inner scope destroys the program before its data folder is removed.
        desktop::DesktopApp app(options);
        // Set before start, with a host method that only counts. The counter is captured by
        // reference and lives outside the scope, so it outlasts the program.
        app.setHostInstaller([&](HostMethodRegistry& host) {
            host.add(kHostActivityClassPath, "KeyBackClick", "()V", [&] { ++backClicks; });
        });
        ASSERT_TRUE(app.start());
        app.advance(6.0);  // splash, preloading, the fade to the play surface
        ASSERT_STREQ(app.director().getRunningScene()->typeName(), "GameScene");
        AudioEngine& audio = app.services().audio();
        // Taking the log also empties it, so sounds started while the program was loading are not
        // counted below.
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
        // Key presses for "a" and Space add no characters; those come from the text call. "take 2"
        // less one Backspace leaves "take ", with its trailing space.
        EXPECT_EQ(returned.text, "take ");

        box->beginEditing();
        app.key("Escape");
        EXPECT_EQ(backClicks, 0) << "Escape only cancelled the field";
        EXPECT_FALSE(box->isVisible());
        // Still one: cancelling hides the field but does not report a return.
        EXPECT_EQ(returned.count, 1);

        app.key("Escape");
        EXPECT_EQ(backClicks, 1) << "with no field edited, Escape is the back key again";
        app.key("a");
        app.advance(0.1);
        EXPECT_EQ(audio.takeStartLog().size(), 1u);
        // The box points to a delegate that is a local declared after the program and so destroyed
        // before it. Removing the box first keeps the scene from holding it beyond that.
        box->removeFromParent();
    }
    std::filesystem::remove_all(data);
}

// The window's keys through the host: a pad key held when a field starts being edited still
// lifts its finger when it comes up; F1 and H are the field's while it is edited, the hints'
// after.
TEST(DesktopKeys, WindowKeysHeldIntoAFieldLiftAndTheHintsKeysWaitForIt) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("drumkit-window-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    desktop::Options options;
    options.headless = true;
    options.dataDir = data.string();
    {
        desktop::DesktopApp app(options);
        app.setHostInstaller([](HostMethodRegistry&) {});
        ASSERT_TRUE(app.start());
        app.advance(6.0);
        GameLayer* layer = GameScene::findPlaySurface();
        ASSERT_NE(layer, nullptr);
        desktop::HostInput& input = app.input();
        // The starting state is remembered, so the checks hold whether the hints begin shown or
        // hidden.
        const bool hintsShown = app.keyHints().isShown();

        input.windowKey(' ', KeyCode::Character, true, false, false);  // the bass drum
        EXPECT_EQ(layer->getTouchDrumMap().size(), 1u);
        EditBox* box = EditBox::create({300, 60}, nullptr);
        box->setPosition(640, 600);
        app.director().getRunningScene()->addChild(box, 5000);
        box->beginEditing();
        // The release arrives while the field has the keyboard. It still has to reach the pad that
        // the press touched, or that finger would stay down for good.
        input.windowKey(' ', KeyCode::Character, false, false, false);
        EXPECT_TRUE(layer->getTouchDrumMap().empty()) << "the held key's finger lifted";
        input.windowKey('m', KeyCode::Character, true, false, false);
        EXPECT_TRUE(layer->getTouchDrumMap().empty()) << "no pad while typing";
        input.windowKey('h', KeyCode::Character, true, false, false);
        input.windowKey('\0', KeyCode::F1, true, false, false);
        EXPECT_EQ(app.keyHints().isShown(), hintsShown);

        // Editing ends with the box's removal, so the next F1 belongs to the hints again.
        box->removeFromParent();
        input.windowKey('\0', KeyCode::F1, true, false, false);
        EXPECT_NE(app.keyHints().isShown(), hintsShown);
        input.windowKey('h', KeyCode::Character, true, true, true);  // a repeat changes nothing
        EXPECT_NE(app.keyHints().isShown(), hintsShown);
        // A fresh press of H toggles as F1 does: F1 switched the state away from the start, the
        // repeat left it there, and this brings it back.
        input.windowKey('h', KeyCode::Character, true, false, true);
        EXPECT_EQ(app.keyHints().isShown(), hintsShown);
    }
    std::filesystem::remove_all(data);
}
