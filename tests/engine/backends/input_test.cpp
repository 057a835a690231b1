/*
 * Pushes hand-made SDL events through a real SdlWindow on the dummy video driver and checks what
 * the engine's event dispatcher hands to its listeners. The helpers build single events, and the
 * fixture opens the window, registers touch and key listeners that log what they receive, and
 * delivers a batch by queueing it whole before one pump. The tests then compare the logs with the
 * expected ids, phases, design points and key codes. Batches matter, since whether events share a
 * delivery depends on what else was queued with them. Window y runs downwards and design y
 * upwards, so expected heights are flipped.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {

// One call of a touch callback. Ids and points are copied out during the call, so the checks never
// touch a Touch pointer afterwards.
struct Delivery {
    TouchPhase phase;
    std::vector<std::pair<int, Vec2>> touches;  // id, design point
};

// SDL gives finger positions as fractions of the window, 0 to 1 with y downwards, not as pixels.
SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The position is in window pixels from the top left. `which` tells a real mouse from one SDL
// makes up from a touch, which carries SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The state says the left button is held whether or not a press was pushed before, so a test that
// expects no touch from motion shows that this mask alone does not start one.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    // The zeroed event leaves the modifiers empty; a test that needs Shift or Ctrl sets keysym.mod
    // on its own copy.
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

}  // namespace

// A real window on SDL's dummy video driver, fed by pushed SDL events.
class SdlInputTest : public ::testing::Test {
  protected:
    // gtest's ASSERT macros cannot be used in a constructor, so a window that failed to open stays
    // null here and each test asserts it before the first push.
    SdlInputTest() {
        WindowOptions options;
        options.width = 160;
        options.height = 90;
        window = SdlWindow::open(options, engine.director);
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Makes one callback per phase. The phase is captured by value because the callback
        // outlives this call.
        auto record = [this](TouchPhase phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                Delivery d{phase, {}};
                for (Touch* t : touches) d.touches.push_back({t->getId(), t->getLocation()});
                deliveries.push_back(d);
            };
        };
        listener->onTouchesBegan = record(TouchPhase::Began);
        listener->onTouchesMoved = record(TouchPhase::Moved);
        listener->onTouchesEnded = record(TouchPhase::Ended);
        listener->onTouchesCancelled = record(TouchPhase::Cancelled);
        engine.director.getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode code, Event*) { keyLog.push_back({code, true}); };
        keys->onKeyReleased = [this](KeyCode code, Event*) { keyLog.push_back({code, false}); };
        engine.director.getEventDispatcher().addEventListenerWithFixedPriority(keys, 1);
    }

    // Queues every event before the single pump, so the window sees them as one batch. The window
    // must not be null.
    void push(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        window->pumpEvents(0);
    }

    // Declared before the window, which is opened on this engine's director: members are destroyed
    // in reverse, so the window goes first.
    HeadlessEngine engine{Size(160, 90)};
    std::unique_ptr<SdlWindow> window;
    std::vector<Delivery> deliveries;
    // The flag is true for a press and false for a release.
    std::vector<std::pair<KeyCode, bool>> keyLog;
};

TEST_F(SdlInputTest, FingersGetSmallStableIdsReusedAfterLift) {
    ASSERT_TRUE(window) << "the dummy video driver should open a window";
    const SDL_TouchID pad = 7;
    // Two fingers land in one batch: one delivery with both.
    push({finger(SDL_FINGERDOWN, pad, 1001, 0.25f, 0.5f),
          finger(SDL_FINGERDOWN, pad, 2002, 0.75f, 0.5f)});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].phase, TouchPhase::Began);
    ASSERT_EQ(deliveries[0].touches.size(), 2u);
    // Finger ids start at 1, as 0 belongs to the mouse.
    EXPECT_EQ(deliveries[0].touches[0].first, 1);
    EXPECT_EQ(deliveries[0].touches[1].first, 2);
    // Normalised (0.25, 0.5) of a 160 x 90 window is design (40, 45), origin bottom left.
    EXPECT_NEAR(deliveries[0].touches[0].second.x, 40, 1e-3);
    EXPECT_NEAR(deliveries[0].touches[0].second.y, 45, 1e-3);

    // The first finger moves, lifts, and a third lands: it takes the free id 1.
    deliveries.clear();
    push({finger(SDL_FINGERMOTION, pad, 1001, 0.25f, 0.25f),
          finger(SDL_FINGERUP, pad, 1001, 0.25f, 0.25f),
          finger(SDL_FINGERDOWN, pad, 3003, 0.5f, 0.9f)});
    // Three phases in one pump make three deliveries, whereas the two landings above shared one.
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].phase, TouchPhase::Moved);
    // Flipped height: (1 - 0.25) * 90 = 67.5.
    EXPECT_NEAR(deliveries[0].touches[0].second.y, 67.5f, 1e-3);
    EXPECT_EQ(deliveries[1].phase, TouchPhase::Ended);
    EXPECT_EQ(deliveries[1].touches[0].first, 1);
    EXPECT_EQ(deliveries[2].phase, TouchPhase::Began);
    EXPECT_EQ(deliveries[2].touches[0].first, 1);
    // No event in this batch names finger 2002, so its id is read from the input directly.
    EXPECT_EQ(window->input().fingerId(pad, 2002), 2) << "the second finger keeps its id";

    // A lift and a new touch of the same id in one batch keep their order.
    deliveries.clear();
    push({finger(SDL_FINGERUP, pad, 3003, 0.5f, 0.9f),
          finger(SDL_FINGERDOWN, pad, 4004, 0.1f, 0.1f),
          finger(SDL_FINGERUP, pad, 2002, 0.75f, 0.5f)});
    // The two lifts stay apart because a landing lies between them. Merging them would put id 1's
    // new touch out of order with its old one or with id 2's lift.
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].phase, TouchPhase::Ended);
    EXPECT_EQ(deliveries[1].phase, TouchPhase::Began);
    EXPECT_EQ(deliveries[1].touches[0].first, 1);
    EXPECT_EQ(deliveries[2].phase, TouchPhase::Ended);
    EXPECT_EQ(deliveries[2].touches[0].first, 2);
    // Only finger 4004 is still down.
    EXPECT_EQ(engine.director.getTouchInput().downCount(), 1);
}

TEST_F(SdlInputTest, MouseIsFingerZeroAndSyntheticMouseIsIgnored) {
    ASSERT_TRUE(window);
    // The two motions are expected as separate deliveries although they arrive in one pump.
    push({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 80), mouseMotion(20, 70), mouseMotion(30, 60),
          mouseButton(SDL_MOUSEBUTTONUP, 30, 60)});
    ASSERT_EQ(deliveries.size(), 4u);
    EXPECT_EQ(deliveries[0].phase, TouchPhase::Began);
    EXPECT_EQ(deliveries[0].touches[0].first, 0);
    EXPECT_NEAR(deliveries[0].touches[0].second.x, 10, 1e-3);
    // Window y 80 is design y 90 - 80 = 10; the release at 60 comes out as 30 in the same way.
    EXPECT_NEAR(deliveries[0].touches[0].second.y, 10, 1e-3);
    EXPECT_EQ(deliveries[1].phase, TouchPhase::Moved);
    EXPECT_EQ(deliveries[2].phase, TouchPhase::Moved);
    EXPECT_EQ(deliveries[3].phase, TouchPhase::Ended);
    EXPECT_NEAR(deliveries[3].touches[0].second.y, 30, 1e-3);

    // Motion without the button held, and mouse events made up from a touch, are not touches.
    deliveries.clear();
    push({mouseMotion(5, 5), mouseButton(SDL_MOUSEBUTTONDOWN, 40, 40, SDL_TOUCH_MOUSEID),
          mouseButton(SDL_MOUSEBUTTONUP, 40, 40, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(SdlInputTest, KeysReachTheCallbackAndTheDispatcher) {
    ASSERT_TRUE(window);
    std::vector<KeyEvent> raw;
    // The callback holds `raw` by reference, so no events may be pumped once this test's locals
    // are gone.
    window->input().setKeyCallback([&](const KeyEvent& k) { raw.push_back(k); });
    push({keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, true),
          keyEvent(SDL_KEYUP, SDLK_ESCAPE), keyEvent(SDL_KEYUP, SDLK_AC_BACK),
          keyEvent(SDL_KEYUP, SDLK_BACKSPACE), keyEvent(SDL_KEYUP, SDLK_RETURN),
          keyEvent(SDL_KEYDOWN, SDLK_a)});
    // The raw callback sees all seven events. The dispatcher log below has five, without the
    // repeated Escape and the letter.
    ASSERT_EQ(raw.size(), 7u);
    EXPECT_TRUE(raw[1].repeat);
    EXPECT_EQ(raw[6].keycode, 'a');
    EXPECT_EQ(raw[0].code, KeyCode::Back);
    EXPECT_EQ(raw[0].character, '\0');
    EXPECT_EQ(raw[6].code, KeyCode::Character);
    EXPECT_EQ(raw[6].character, 'a');
    EXPECT_FALSE(raw[6].shift);
    // Escape and the Android back key both map to Back, hence two releases after a single press.
    const std::vector<std::pair<KeyCode, bool>> expected = {{KeyCode::Back, true},
                                                            {KeyCode::Back, false},
                                                            {KeyCode::Back, false},
                                                            {KeyCode::Backspace, false},
                                                            {KeyCode::Return, false}};
    EXPECT_EQ(keyLog, expected) << "repeats and other keys are not dispatched";

    // The host's own keys: F1 by its code, a printable key by its character with Shift beside
    // it; none of them reaches the dispatcher.
    raw.clear();
    keyLog.clear();
    SDL_Event shifted = keyEvent(SDL_KEYDOWN, SDLK_SPACE);
    shifted.key.keysym.mod = KMOD_RSHIFT;
    push({keyEvent(SDL_KEYDOWN, SDLK_F1), shifted, keyEvent(SDL_KEYDOWN, SDLK_F2)});
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[0].code, KeyCode::F1);
    EXPECT_EQ(raw[1].code, KeyCode::Character);
    EXPECT_EQ(raw[1].character, ' ');
    EXPECT_TRUE(raw[1].shift);
    // F2 has no code of its own here, yet the callback is still called for it.
    EXPECT_EQ(raw[2].code, KeyCode::Unknown);
    EXPECT_EQ(raw[2].character, '\0');
    EXPECT_TRUE(keyLog.empty());
}

TEST_F(SdlInputTest, EditingKeysCompositionAndTheWheelReachTheDispatcher) {
    ASSERT_TRUE(window);
    EventDispatcher& events = engine.director.getEventDispatcher();
    // Takes the event by value and returns the changed copy, so it can wrap keyEvent inside a push
    // list.
    auto ctrl = [](SDL_Event e) {
        e.key.keysym.mod = KMOD_LCTRL;
        return e;
    };
    push({keyEvent(SDL_KEYDOWN, SDLK_DELETE), keyEvent(SDL_KEYDOWN, SDLK_LEFT),
          keyEvent(SDL_KEYDOWN, SDLK_HOME), keyEvent(SDL_KEYDOWN, SDLK_END),
          keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), ctrl(keyEvent(SDL_KEYDOWN, SDLK_v)),
          keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, true)});
    // Six of the seven events: keypad Enter arrives as Return, Ctrl+V as Paste, and the held
    // Backspace is dropped.
    const std::vector<std::pair<KeyCode, bool>> plain = {
        {KeyCode::Delete, true}, {KeyCode::Left, true},   {KeyCode::Home, true},
        {KeyCode::End, true},    {KeyCode::Return, true}, {KeyCode::Paste, true}};
    EXPECT_EQ(keyLog, plain) << "no repeat without a field being edited";

    // A field being edited: held keys repeat, compositions arrive with their caret.
    auto* field = EventListenerKeyboard::create();
    // Keys and compositions share one log, so the check also covers their order relative to each
    // other.
    std::vector<std::string> fieldLog;
    field->onKeyPressed = [&](KeyCode code, Event*) {
        fieldLog.push_back("key" + std::to_string(static_cast<int>(code)));
    };
    field->onTextEditing = [&](const std::string& text, int cursor, Event*) {
        fieldLog.push_back("compose:" + text + "@" + std::to_string(cursor));
    };
    events.addEventListenerWithFixedPriority(field, 2);
    // Focus, not priority, decides who gets the keys: the fixture's listener is still registered
    // at priority 1 but must log nothing.
    events.setKeyboardFocus(field);
    keyLog.clear();
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    // The text field of the SDL event is a fixed array, so the copy is bounded by its size and
    // always terminated.
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "\xE3\x81\xAB");
    // The caret counts characters, not bytes: the three UTF-8 bytes above are one character, so 1
    // is the end of the text.
    editing.edit.start = 1;
    push({keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, true), editing});
    EXPECT_EQ(fieldLog, (std::vector<std::string>{
                            "key" + std::to_string(static_cast<int>(KeyCode::Backspace)),
                            "compose:\xE3\x81\xAB@1"}));
    EXPECT_TRUE(keyLog.empty()) << "the field has every key";
    // Ends the editing, so the wheel is tried with no field in focus.
    events.setKeyboardFocus(nullptr);

    // The wheel, at the pointer: (40, 30) in a 160 x 90 window is design (40, 60).
    std::vector<std::pair<Vec2, float>> wheels;
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseScroll = [&](Vec2 at, float clicks, Event*) { wheels.push_back({at, clicks}); };
    events.addEventListenerWithFixedPriority(mouse, 1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The precise and the whole-number amounts agree, so the expected -2 does not depend on which
    // one is read.
    wheel.wheel.preciseY = -2.0f;
    wheel.wheel.y = -2;
    wheel.wheel.mouseX = 40;
    wheel.wheel.mouseY = 30;
    // With the normal direction the sign needs no flipping, so -2 must arrive as -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push({wheel});
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_NEAR(wheels[0].first.x, 40, 1e-3);
    EXPECT_NEAR(wheels[0].first.y, 60, 1e-3);
    EXPECT_FLOAT_EQ(wheels[0].second, -2.0f);
}

TEST_F(SdlInputTest, CloseRequestSetsTheQuitFlag) {
    ASSERT_TRUE(window);
    // Checked before the push, so that the flag can only have come from the quit event.
    EXPECT_FALSE(window->isQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push({quit});
    EXPECT_TRUE(window->isQuitRequested());
}
