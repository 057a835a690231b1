/*
 * Drives an edit box through the engine's event dispatcher as a keyboard, an input method and a
 * finger would, and checks its text, caret and reports. SetUp installs a fake text input host,
 * puts a box holding "old" on the stage and adds a scene keyboard listener that writes down
 * whatever the box lets through. An empty list in others therefore means that the box kept the
 * input to itself.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/event/TextInputHost.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/EditBox.h"

using namespace engine;

namespace {

// The platform's text input as a test sees it: a clipboard and a count of switches.
struct FakeTextInput : TextInputHost {
    std::string clipboard;
    int started = 0, stopped = 0;
    void startTextInput(const Rect&) override { ++started; }
    void stopTextInput() override { ++stopped; }
    std::string getClipboardText() override { return clipboard; }
};

// Writes all reports into one list, so a test checks their order along with their content. Apart
// from "changed", which logs the text it is handed, the entries with text read the box at the
// moment of the call and so show whether it was already updated or restored.
struct Reports : EditBoxDelegate {
    std::vector<std::string> log;
    void editBoxBegan(EditBox&) override { log.push_back("began"); }
    void editBoxEnded(EditBox& box) override { log.push_back("ended:" + box.getText()); }
    void editBoxTextChanged(EditBox&, const std::string& text) override {
        log.push_back("changed:" + text);
    }
    void editBoxReturned(EditBox& box) override { log.push_back("returned:" + box.getText()); }
    void editBoxCancelled(EditBox& box) override { log.push_back("cancelled:" + box.getText()); }
};

}  // namespace

class EditBoxTest : public UiFixture {
  protected:
    EventDispatcher& events = engine.director.getEventDispatcher();
    FakeTextInput input;
    Reports reports;
    EditBox* box = nullptr;
    std::vector<std::string> others;  // what a keyboard listener of the scene receives

    void SetUp() override {
        events.setTextInputHost(&input);
        // Like the game scene: the back key released goes to the host.
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](KeyCode code, Event*) {
            others.push_back("down" + std::to_string(static_cast<int>(code)));
        };
        listener->onKeyReleased = [this](KeyCode code, Event*) {
            others.push_back("up" + std::to_string(static_cast<int>(code)));
        };
        listener->onTextEntered = [this](const std::string& t, Event*) { others.push_back(t); };
        events.addEventListenerWithSceneGraphPriority(listener, scene);

        box = EditBox::create({300, 60}, nullptr);
        box->setPosition(640, 360);
        // Set before the delegate, so the log starts empty whatever setText reports.
        box->setText("old");
        box->setDelegate(&reports);
        scene->addChild(box);
        frames(1);
    }
    // The engine belongs to the base class and outlives input, a member of this class, so the
    // dispatcher has to let go of the pointer first.
    void TearDown() override { events.setTextInputHost(nullptr); }

    void key(KeyCode code) {
        engine.loop.key(code, true);
        engine.loop.key(code, false);
    }
    void type(const std::string& text) {
        events.dispatchText(text);
        // The text goes straight to the dispatcher and not through the loop, so the pool is
        // drained here.
        AutoreleasePool::drain();
    }
};

TEST_F(EditBoxTest, TypesMultiByteTextAndEditsWholeCharacters) {
    box->beginEditing();
    EXPECT_EQ(box->getCaret(), 3);
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);           // nothing left: nothing happens
    type("Zo\xC3\xAB ");               // "Zoë "
    type("\xE6\x97\xA5\xE6\x9C\xAC");  // 日本
    type("\xF0\x9F\xA5\x81");          // a drum, four bytes
    EXPECT_EQ(box->getText(), "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\xA5\x81");
    // The caret counts characters and not bytes: four in the first piece, two in the second and
    // the drum make 7, though the text is 15 bytes long.
    EXPECT_EQ(box->getCaret(), 7);

    struct Step {
        KeyCode key;
        const char* text;
        int caret;
    };
    // Each step starts from the text and caret the one before it left. Backspace removes the
    // character before the caret and moves it back by one, Delete removes the one after it and
    // leaves the caret alone, and at either end the keys change nothing.
    const Step steps[] = {
        {KeyCode::Backspace, "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC", 6},  // the drum, whole
        {KeyCode::Left, "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC", 5},
        {KeyCode::Backspace, "Zo\xC3\xAB \xE6\x9C\xAC", 4},  // 日
        {KeyCode::Delete, "Zo\xC3\xAB ", 4},                 // 本
        {KeyCode::Delete, "Zo\xC3\xAB ", 4},                 // at the end: nothing
        {KeyCode::Left, "Zo\xC3\xAB ", 3},
        {KeyCode::Left, "Zo\xC3\xAB ", 2},
        {KeyCode::Delete, "Zo ", 2},  // ë, two bytes
        {KeyCode::Home, "Zo ", 0},
        {KeyCode::Left, "Zo ", 0},
        {KeyCode::Backspace, "Zo ", 0},
        {KeyCode::Delete, "o ", 0},
        {KeyCode::End, "o ", 2},
        {KeyCode::Right, "o ", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(s.key) << " -> " << s.text);
        key(s.key);
        EXPECT_EQ(box->getText(), s.text);
        EXPECT_EQ(box->getCaret(), s.caret);
    }
    // Typed at the caret, after Home.
    key(KeyCode::Home);
    type("N");
    EXPECT_EQ(box->getText(), "No ");
    // Control characters and broken sequences are not text.
    type("\t\x01\xC3(\xFF!");
    EXPECT_EQ(box->getText(), "N(!o ");
    EXPECT_TRUE(others.empty()) << "no key or text reached the scene while editing";
}

TEST_F(EditBoxTest, ShowsTheCompositionUntilItIsTyped) {
    box->beginEditing();
    key(KeyCode::Home);
    events.dispatchTextEditing("\xE3\x81\xAB\xE3\x81\xBB", 2);  // にほ
    EXPECT_EQ(box->getComposition(), "\xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(box->getText(), "old");
    // The composition is not part of the text yet, so this key must not delete anything from the
    // box.
    key(KeyCode::Backspace);  // the input method's own key while it composes
    EXPECT_EQ(box->getText(), "old");
    type("\xE6\x97\xA5\xE6\x9C\xAC");
    events.dispatchTextEditing("", 0);
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_EQ(box->getText(),
              "\xE6\x97\xA5\xE6\x9C\xAC"
              "old");
    // The committed text went in at caret 0, where Home had put it, and moved the caret past its
    // two characters.
    EXPECT_EQ(box->getCaret(), 2);
}

TEST_F(EditBoxTest, PastesTheClipboardsFirstLine) {
    struct Case {
        const char* clipboard;
        const char* text;
    };
    // The paste lands behind "old" because editing starts with the caret at the end. It stops at
    // the first CR or LF, so a leading break pastes nothing, while a tab is only left out and the
    // text after it stays.
    const Case cases[] = {
        {"first line\nsecond line",
         "old"
         "first line"},
        {"dos\r\nline",
         "old"
         "dos"},
        {"\nnothing before the break", "old"},
        {"", "old"},
        {"tab\tdropped",
         "old"
         "tabdropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        box->setText("old");
        box->beginEditing();
        input.clipboard = c.clipboard;
        key(KeyCode::Paste);
        EXPECT_EQ(box->getText(), c.text);
        // Ends the editing, so that the next case begins afresh with its caret behind the reset
        // text.
        key(KeyCode::Return);
    }
}

TEST_F(EditBoxTest, ReturnReportsTheTextAndEscapeCancels) {
    box->beginEditing();
    EXPECT_EQ(input.started, 1);
    type("er");
    // The press ends the editing, so the release arrives when the box no longer has the focus. It
    // must still be swallowed, or the scene would see a release without its press.
    key(KeyCode::Return);
    EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "changed:older", "ended:older",
                                                     "returned:older"}));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(input.stopped, 1);
    EXPECT_TRUE(others.empty()) << "the Return key's release did not reach the scene";

    reports.log.clear();
    box->beginEditing();
    type("!");
    engine.loop.key(KeyCode::Back, true);
    engine.loop.key(KeyCode::Back, false);
    // Cancelling restores the text from when this editing began, "older" and not the first "old".
    // It does so before the delegate is called, and no "ended" is reported.
    EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "changed:older!", "cancelled:older"}))
        << "the text goes back";
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(box->isVisible()) << "the field closes";
    EXPECT_TRUE(others.empty()) << "Escape did not reach the back key";
    EXPECT_FALSE(events.hasKeyboardFocus());

    // Without a field being edited, keys reach the scene again.
    key(KeyCode::Back);
    // One entry for the press and one for the release.
    EXPECT_EQ(others.size(), 2u);
}

TEST_F(EditBoxTest, ATapOpensItAndLeavingTheStageEndsItWithoutAReport) {
    down({640, 360});
    frames(1);
    up({640, 360});
    EXPECT_TRUE(box->isEditing());
    EXPECT_TRUE(events.hasKeyboardFocus());
    // A key pressed while editing is released to the field even after it has gone.
    engine.loop.key(KeyCode::Backspace, true);
    box->removeFromParent();
    EXPECT_FALSE(events.hasKeyboardFocus());
    EXPECT_EQ(input.stopped, 1);
    engine.loop.key(KeyCode::Backspace, false);
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(reports.log, (std::vector<std::string>{"began", "changed:ol"}));
}

TEST_F(EditBoxTest, TypingOverASelectedNameReplacesItAndATapPlacesTheCaret) {
    // Text ten points wide per byte.
    struct TenWide final : TextRenderer {
        Size measureText(const std::string& text, const std::string&, float size) override {
            return Size(10.0f * static_cast<float>(text.size()), size);
        }
        std::optional<Image> rasterizeText(const std::string&, const std::string&, float,
                                           float) override {
            // No picture is needed here, because placing the caret depends on measured widths
            // alone.
            return std::nullopt;
        }
    };
    // Installed before the text is set, so that "Alpha" and what follows are measured with it.
    engine.services.setTextRenderer(std::make_unique<TenWide>());
    box->setText("Alpha");
    box->beginEditing();
    box->selectAll();
    EXPECT_EQ(box->getSelectedText(), "Alpha");
    type("Beta");
    EXPECT_EQ(box->getText(), "Beta") << "not AlphaBeta";
    EXPECT_EQ(box->getSelectedText(), "");

    // A tap puts the caret at the nearest boundary: "Beta" spans 6 to 46 in the field.
    for (const auto& [x, caret] :
         {std::pair{1.0f, 0}, {24.0f, 2}, {29.0f, 2}, {33.0f, 3}, {299.0f, 4}}) {
        // With ten points per character the boundaries lie at 6, 16, 26, 36 and 46. A tap at 29 is
        // 3 from 26 and 7 from 36, so the caret goes to 2, while 33 is nearer to 36 and gives 3.
        // Taps beyond either end go to the first or last boundary.
        const Vec2 at = box->convertToWorldSpace({x, 30});
        down(at);
        up(at);
        EXPECT_EQ(box->getCaret(), caret) << "a tap at " << x;
    }
    EXPECT_TRUE(box->isEditing());
}
