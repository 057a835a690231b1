#pragma once

// Keys the engine reports. The Back key of a phone and Escape are one code.

namespace engine {

enum class KeyCode {
    Unknown,
    Back,  // also Escape
    Backspace,
    Return,
    Menu,
    Space,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Delete,
    Home,
    End,
    // The platform's paste shortcut (Ctrl+V, Shift+Insert).
    Paste,
    F1,
    // Printable keys carry their character in the key event instead.
    Character,
};

}  // namespace engine
