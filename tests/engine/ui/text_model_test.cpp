/*
 * Checks the text model's editing rules directly, with no window or input events. The first test
 * runs a table of edits, each on a fresh, wholly selected word; the second is one running sequence
 * on a single model, so each step depends on the text, caret and selection the steps before it
 * left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/TextModel.h"

using engine::TextModel;

// "Alpha" wholly selected, as a rename starts: each edit, what is left and where the caret is.
TEST(TextModel, ASelectionIsReplacedOrRemovedByTheFirstEditAndDroppedByAMove) {
    struct Case {
        const char* name;
        std::function<void(TextModel&)> edit;
        const char* text;
        // Counted in bytes of the UTF-8 text, which for these ASCII cases equals the number of
        // characters.
        size_t caret;
    };
    // In the End and Home cases the move drops the selection first, so the "!" joins the word at
    // byte 5 or 0 instead of replacing it.
    const Case cases[] = {
        {"typing replaces it", [](TextModel& m) { m.insert("Beta"); }, "Beta", 4},
        {"Backspace removes it", [](TextModel& m) { m.backspace(); }, "", 0},
        {"Delete removes it", [](TextModel& m) { m.deleteForward(); }, "", 0},
        {"Left goes to its start", [](TextModel& m) { m.moveLeft(); }, "Alpha", 0},
        {"Right goes to its end", [](TextModel& m) { m.moveRight(); }, "Alpha", 5},
        {"End, then typing appends", [](TextModel& m) { m.moveEnd(), m.insert("!"); }, "Alpha!", 6},
        {"Home, then typing prepends", [](TextModel& m) { m.moveHome(), m.insert("!"); }, "!Alpha",
         1},
        {"nothing typable changes nothing", [](TextModel& m) { m.insert("\t\x01"); }, "Alpha", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextModel model;
        model.setText("Alpha");
        model.selectAll();
        ASSERT_EQ(model.selectedText(), "Alpha");
        EXPECT_EQ(model.shown(), "Alpha") << "a selection shows its text";
        c.edit(model);
        EXPECT_EQ(model.text(), c.text);
        EXPECT_EQ(model.caret(), c.caret);
        // The case is recognised by its name, so a rename in the table must be repeated here.
        if (std::string(c.name) != "nothing typable changes nothing") {
            EXPECT_FALSE(model.hasSelection());
        }
    }
}

TEST(TextModel, ACompositionStandsInPlaceOfTheSelectionUntilItIsTyped) {
    TextModel model;
    model.setText("ab\xE6\x97\xA5");  // ab日
    model.setCaret(1);
    model.moveRight();
    model.moveLeft();
    EXPECT_EQ(model.caret(), 1u);
    model.setCaret(3);  // inside 日: back to its start
    EXPECT_EQ(model.caret(), 2u);
    EXPECT_EQ(model.caretCharacters(), 2);

    model.selectAll();
    // The cursor argument counts characters, while the shown positions count bytes: one character
    // in is byte 3, and both together end at byte 6.
    model.setComposition("\xE3\x81\xAB\xE3\x81\xBB", 1);  // にほ, its cursor after に
    EXPECT_EQ(model.shown(), "\xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(model.text(), "ab\xE6\x97\xA5") << "nothing is typed yet";
    EXPECT_EQ(model.shownCompositionStart(), 0u);
    EXPECT_EQ(model.shownCompositionEnd(), 6u);
    EXPECT_EQ(model.shownCaret(), 3u);
    // Typing ends the composition and replaces the still selected "ab日", so the shown and stored
    // texts agree again.
    EXPECT_TRUE(model.insert("\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_FALSE(model.isComposing());
    EXPECT_EQ(model.text(), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(model.shown(), model.text());
}
