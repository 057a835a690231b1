/*
 * Decides for each key whether the host uses it, and turns a script's touches into fingers for the
 * scene. Both key entries go through take, but only key passes on to the scene what take leaves.
 * Pad keys and scripts draw on the same SyntheticFingers.
 */
#include "desktop/HostInput.h"

#include "AppDelegate.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/runtime/Director.h"

namespace desktop {

namespace {

bool isTextFieldFocused(engine::Director* director) {
    return director && director->getEventDispatcher().hasKeyboardFocus();
}

}  // namespace

bool HostInput::take(char character, engine::KeyCode code, bool pressed, bool repeat, bool shift) {
    // Comes before the hints' key, so typing an h into a text field does not toggle the hints.
    if (pressed && isTextFieldFocused(engine::Director::getInstance())) return false;
    if (code == engine::KeyCode::F1 || character == 'h' || character == 'H') {
        // Releases and repeats are consumed without a toggle; otherwise holding H would flip the
        // hints on and off.
        if (pressed && !repeat) m_keyHints.toggle();
        return true;
    }
    // A key that yields no character arrives as 0 and cannot be a pad key.
    if (character == 0 || !m_padKeyboard.handleKey(character, pressed, repeat, shift)) return false;
    engine::AutoreleasePool::drain();
    return true;
}

void HostInput::windowKey(char character, engine::KeyCode code, bool pressed, bool repeat,
                          bool shift) {
    take(character, code, pressed, repeat, shift);
}

void HostInput::key(char character, engine::KeyCode code, bool pressed, bool repeat) {
    // A repeat stops here even when take left it, so a held key reaches the scene as one press.
    if (take(character, code, pressed, repeat, false) || repeat) return;
    engine::Director* director = engine::Director::getInstance();
    if (!director) return;
    director->getEventDispatcher().dispatchKey(code, pressed);
    engine::AutoreleasePool::drain();
}

void HostInput::scriptTouch(engine::TouchPhase phase, int id, engine::Vec2 designPoint) {
    using Source = SyntheticFingers::Source;
    const bool lifts = phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled;
    // Landing claims a finger for the id, lifting gives it back and moving only looks it up; a
    // negative number means there is none. This runs before the director is tested, so a lift
    // frees its finger even without one.
    const int finger = phase == engine::TouchPhase::Began ? m_fingers.acquire(Source::Script, id)
                       : lifts                            ? m_fingers.release(Source::Script, id)
                                                          : m_fingers.find(Source::Script, id);
    engine::Director* director = engine::Director::getInstance();
    if (finger < 0 || !director) return;
    director->getTouchInput().handle(phase, {{finger, designPoint}});
    engine::AutoreleasePool::drain();
}

void followWindowVisibility(AppDelegate* app, bool visible) {
    if (!app) return;
    if (visible) {
        app->applicationWillEnterForeground();
    } else {
        app->applicationDidEnterBackground();
    }
}

}  // namespace desktop
