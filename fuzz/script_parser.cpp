// Any text as a script: a list of commands whose numbers are all usable (finite, coordinates
// within reach of the screen, waits within a day), or the first bad line with a message.

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzSupport.h"
#include "desktop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const auto parsed = desktop::parseScript(source);
    if (const auto* error = std::get_if<desktop::ScriptError>(&parsed)) {
        fuzzsupport::check(error->line >= 1 && !error->message.empty(), "an error without a line");
        return 0;
    }
    using Kind = desktop::ScriptCommand::Kind;
    for (const desktop::ScriptCommand& c : std::get<std::vector<desktop::ScriptCommand>>(parsed)) {
        fuzzsupport::check(std::isfinite(c.seconds), "a wait that is not a number");
        if (c.kind == Kind::Wait) {
            fuzzsupport::check(c.seconds >= 0 && c.seconds <= 86400, "a wait out of range");
        }
        if (c.kind == Kind::Down || c.kind == Kind::Move || c.kind == Kind::Up ||
            c.kind == Kind::Tap || c.kind == Kind::Wheel) {
            fuzzsupport::check(std::isfinite(c.x) && std::isfinite(c.y) &&
                                   std::fabs(c.x) <= 100000 && std::fabs(c.y) <= 100000,
                               "a coordinate out of reach");
        }
        fuzzsupport::check(c.id >= 0, "a negative finger id");
    }
    return 0;
}
