#pragma once

#include <map>
#include <string>

#include "desktop/SyntheticFingers.h"
#include "engine/base/Geometry.h"

// Playing the pads from the keyboard: each pad has a key laid out like the pads on screen.
// A key going down is a finger landing on the pad's centre; the key coming up lifts it; the
// keyboard's auto-repeat is ignored. The fingers go through the normal touch dispatch. Shift
// with the hi-hat key plays the closed hi-hat instead (a hit that is no finger).
// Main thread only.

namespace desktop {

// The pad index for a key character (lower case), or -1.
int padForKey(char key);

// The General MIDI note Shift with the pad's key plays on the pad (42, the closed hi-hat, on
// the hi-hat), or 0 when Shift changes nothing.
int shiftedNoteForPad(int pad);

// One line per key: "  e  crash (left)" and so on, with "  Shift+a  closed hi-hat".
std::string keyboardLayoutText();

// The key that plays a pad, as printed on a key cap ("E", "Space"); "" for no pad.
std::string keyCapForPad(int pad);

class PadKeyboard {
  public:
    // The keys' fingers take their ids from `fingers`, which must outlive the keyboard.
    explicit PadKeyboard(SyntheticFingers& fingers) : m_fingers(fingers) {}

    // A key went down or up, with Shift held or not (an upper-case key counts as Shift);
    // returns true when it is a pad key (consumed).
    bool handleKey(char key, bool pressed, bool repeat, bool shift = false);

  private:
    SyntheticFingers& m_fingers;
    std::map<char, engine::Vec2> m_downKeys;  // key -> where its finger landed
};

}  // namespace desktop
