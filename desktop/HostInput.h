#pragma once

#include "desktop/KeyHints.h"
#include "desktop/PadKeyboard.h"
#include "desktop/SyntheticFingers.h"
#include "engine/base/Geometry.h"
#include "engine/event/KeyCode.h"
#include "engine/event/TouchInput.h"

class AppDelegate;

// What a host does with the keyboard and a script's fingers before the scene has them, the
// same on the desktop and in the browser: F1 and H show or hide the key hints, the pad keys
// play their pads (see PadKeyboard), a script's finger ids get fingers of their own. While a
// text field is edited, a key going down is the field's; a pad key coming up still lifts its
// finger. The director is the installed one (Director::getInstance()). Main thread only.

namespace desktop {

class HostInput {
  public:
    // A key from the window's keyboard, whose input has sent the back keys to the scene.
    void windowKey(char character, engine::KeyCode code, bool pressed, bool repeat, bool shift);
    // A key a script (or the page) names: what a window key does, and what the host leaves goes
    // to the scene (repeats only to a host key). An upper-case character counts as Shift.
    void key(char character, engine::KeyCode code, bool pressed, bool repeat);
    // A script's finger `id` lands, moves or lifts; a finger that never landed does nothing.
    void scriptTouch(engine::TouchPhase phase, int id, engine::Vec2 designPoint);

    KeyHints& keyHints() { return m_keyHints; }
    const KeyHints& keyHints() const { return m_keyHints; }

  private:
    // True when the key was the host's (the hints' key, or a pad key).
    bool take(char character, engine::KeyCode code, bool pressed, bool repeat, bool shift);

    SyntheticFingers m_fingers;
    PadKeyboard m_padKeyboard{m_fingers};
    KeyHints m_keyHints;
};

// The window was hidden or shown again: the app goes to the background or comes back (nothing
// when there is no app yet).
void followWindowVisibility(AppDelegate* app, bool visible);

}  // namespace desktop
