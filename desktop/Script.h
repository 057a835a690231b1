#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/event/KeyCode.h"

// The script mode's language: one command a line, `#` starts a comment.
//   wait SECONDS | down ID X Y | move ID X Y | up ID X Y | tap X Y | key NAME | text STRING
//   wheel X Y CLICKS | pointer X Y
//   screenshot FILE.png | dump FILE.json | quit
// Coordinates are design points (origin bottom left). Parsing checks every line before anything
// runs, so a bad line never leaves a half-run script.

namespace desktop {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Down,
        Move,
        Up,
        Tap,
        Key,
        Text,
        Wheel,
        Pointer,
        Screenshot,
        Dump,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;  // wait; the clicks of wheel
    int id = 0;          // down, move, up
    float x = 0, y = 0;  // down, move, up, tap, wheel, pointer
    std::string text;    // key name, text, file name
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses a whole script; the commands, or the first bad line with a clear message.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(const std::string& source);

// A key as the `key` command names it: the engine's key code and, for printable keys, the
// character.
struct ScriptKey {
    engine::KeyCode code;
    char character;
};

// The key for a name `key` accepts: Escape, Back, Backspace, Return, Enter, Space, Menu, Tab,
// Delete, Left, Right, Up, Down, Home, End, or one letter or digit; nullopt for any other name.
std::optional<ScriptKey> keyForName(const std::string& name);

// Reads and parses a script file; a file that cannot be read is an error on line 0.
std::variant<std::vector<ScriptCommand>, ScriptError> loadScript(const std::string& path);

}  // namespace desktop
