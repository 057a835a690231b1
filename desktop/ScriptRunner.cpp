/*
 * Plays parsed commands in order against a ScriptTarget, which does the real work of passing time,
 * delivering input and writing files. The run ends at the first failed screenshot or dump, at a
 * quit command, when the target is quitting, or when the commands run out. Only a failed file
 * command gives a failure outcome.
 */
#include "desktop/ScriptRunner.h"

namespace desktop {

ScriptOutcome runScript(const std::vector<ScriptCommand>& commands, ScriptTarget& target,
                        const std::string& scriptName) {
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : commands) {
        // Asked before each command, because an earlier one may have made the program quit; the
        // rest are then dropped without an error.
        if (target.isQuitting()) break;
        auto failure = [&](int code, const std::string& message) {
            // Gives messages of the form "demo.txt:12: reason", using the line stored by the
            // parser.
            return ScriptOutcome{code, scriptName + ":" + std::to_string(c.line) + ": " + message};
        };
        std::string error;
        switch (c.kind) {
            case Kind::Wait:
                target.advance(c.seconds);
                break;
            case Kind::Down:
                target.touch(engine::TouchPhase::Began, c.id, {c.x, c.y});
                break;
            case Kind::Move:
                target.touch(engine::TouchPhase::Moved, c.id, {c.x, c.y});
                break;
            case Kind::Up:
                target.touch(engine::TouchPhase::Ended, c.id, {c.x, c.y});
                break;
            case Kind::Tap:
                // A tap lifts its finger one frame after it landed.
                target.touch(engine::TouchPhase::Began, kTapFinger, {c.x, c.y});
                target.advanceFrame();
                target.touch(engine::TouchPhase::Ended, kTapFinger, {c.x, c.y});
                break;
            case Kind::Key:
                target.key(c.text);
                break;
            case Kind::Wheel:
                // For a wheel command `seconds` holds the clicks, not a time.
                target.wheel({c.x, c.y}, static_cast<float>(c.seconds));
                break;
            case Kind::Pointer:
                target.pointer({c.x, c.y});
                break;
            case Kind::Text:
                target.text(c.text);
                break;
            case Kind::Screenshot:
                if (!target.screenshot(c.text, error)) return failure(1, error);
                break;
            case Kind::Dump:
                if (!target.dump(c.text, error)) return failure(1, error);
                break;
            case Kind::Quit:
                // Returns outright, since a break would leave only the switch and go on to the
                // next command.
                return {};
        }
    }
    return {};
}

}  // namespace desktop
