#pragma once

#include <string>
#include <vector>

#include "desktop/Script.h"
#include "engine/base/Geometry.h"
#include "engine/event/Touch.h"

// Runs parsed script commands against the program. Main thread only.

namespace desktop {

// The finger of a tap (script fingers are numbered from 0).
inline constexpr int kTapFinger = -1;

// What a script can do to the running program.
class ScriptTarget {
  public:
    virtual ~ScriptTarget() = default;
    // Runs the program for `seconds` of app time.
    virtual void advance(double seconds) = 0;
    // One frame of app time.
    virtual void advanceFrame() = 0;
    // A script finger (`id` from 0 as the script names it, or kTapFinger for a tap); the target
    // gives it a finger id of its own.
    virtual void touch(engine::TouchPhase phase, int id, engine::Vec2 designPoint) = 0;
    // Presses and releases a key by name (one that keyForName knows).
    virtual void key(const std::string& name) = 0;
    virtual void text(const std::string& text) = 0;
    // Turns the mouse wheel with the pointer at a design point (clicks > 0: away from the user).
    virtual void wheel(engine::Vec2 /*designPoint*/, float /*clicks*/) {}
    // Moves the mouse pointer (no button down) to a design point.
    virtual void pointer(engine::Vec2 /*designPoint*/) {}
    // False (with a message) when the file could not be written.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    virtual bool dump(const std::string& path, std::string& error) = 0;
    // True once the program has been asked to end.
    virtual bool isQuitting() const = 0;
};

struct ScriptOutcome {
    int exitCode = 0;  // 0 ran to the end or to quit; 1 a command failed
    std::string message;
};

// Runs the commands one after the other until the end, `quit`, or the program ending by itself.
ScriptOutcome runScript(const std::vector<ScriptCommand>& commands, ScriptTarget& target,
                        const std::string& scriptName);

}  // namespace desktop
