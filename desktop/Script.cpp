/*
 * Turns script text into a list of commands that are checked in full before the caller gets them.
 * loadScript reads the file and hands its text to parseScript, which splits each line into a verb
 * and its arguments, checks them with the small parsers at the top and fills one ScriptCommand.
 * The first bad line ends the parse, and its error replaces the whole list.
 */
#include "desktop/Script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

// Carriage returns are stripped too, so a script with Windows line endings parses the same. A line
// of blanks alone becomes empty.
std::string trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be a number: "12x" stops strtod at the x and is refused. errno is cleared
// first because strtod sets it on a range error, as for "1e999", but does not reset it on success.
// The isfinite test turns away "inf" and "nan", which strtod accepts.
bool parseNumber(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// A coordinate in design points: finite and within this far of the screen, where a touch could
// still mean something (the design size is at most 1280 by 720).
constexpr double kCoordinateLimit = 100000;

bool parseCoordinate(const std::string& word, double& value) {
    return parseNumber(word, value) && std::fabs(value) <= kCoordinateLimit;
}

// Goes through parseNumber, so "3.0" and "1e3" are accepted as 3 and 1000, while "2.5" and "-1"
// are not. The upper limit of 1000000 keeps the cast within an int.
bool parseId(const std::string& word, int& value) {
    double d = 0;
    if (!parseNumber(word, d) || d != std::floor(d) || d < 0 || d > 1e6) return false;
    value = static_cast<int>(d);
    return true;
}

}  // namespace

// Names are matched with their case, so "escape" finds nothing. A single letter or digit keeps its
// own case in the character: "a" and "A" share a key code but differ there.
std::optional<ScriptKey> keyForName(const std::string& name) {
    using engine::KeyCode;
    static const std::pair<const char*, ScriptKey> named[] = {
        {"Escape", {KeyCode::Back, 0}},
        {"Back", {KeyCode::Back, 0}},
        {"Backspace", {KeyCode::Backspace, 0}},
        {"Return", {KeyCode::Return, 0}},
        {"Enter", {KeyCode::Return, 0}},
        {"Space", {KeyCode::Space, ' '}},
        {"Menu", {KeyCode::Menu, 0}},
        {"Tab", {KeyCode::Tab, 0}},
        {"F1", {KeyCode::F1, 0}},
        {"Delete", {KeyCode::Delete, 0}},
        {"Left", {KeyCode::Left, 0}},
        {"Right", {KeyCode::Right, 0}},
        {"Up", {KeyCode::Up, 0}},
        {"Down", {KeyCode::Down, 0}},
        {"Home", {KeyCode::Home, 0}},
        {"End", {KeyCode::End, 0}},
    };
    for (const auto& [keyName, key] : named) {
        if (name == keyName) return key;
    }
    // isalnum is undefined for negative values other than EOF, hence the cast to unsigned char.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return ScriptKey{KeyCode::Character, name[0]};
    }
    return std::nullopt;
}

std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(const std::string& source) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(source);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so an error names the line as an
        // editor numbers it.
        ++lineNumber;
        std::string line = trim(raw);
        // A # starts a comment only as the first character left after trimming; in "text #1" it is
        // part of the text, and after the numbers of a tap it counts as an extra argument.
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        // `rest` keeps the spacing between words, which text needs; the other verbs use `args`,
        // split at white space.
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        const std::vector<std::string> args = words(rest);
        auto fail = [&](const std::string& message) { return ScriptError{lineNumber, message}; };
        ScriptCommand c;
        // A placeholder: each accepted verb below sets its own kind, and an unknown one returns an
        // error.
        c.kind = ScriptCommand::Kind::Quit;
        c.line = lineNumber;

        if (verb == "wait") {
            // The count is tested first, so args[0] is read only when it exists; the checks for
            // the other verbs follow the same order.
            if (args.size() != 1 || !parseNumber(args[0], c.seconds) || c.seconds < 0 ||
                c.seconds > 86400) {
                return fail("wait needs one number of seconds (0 to 86400)");
            }
            c.kind = ScriptCommand::Kind::Wait;
        } else if (verb == "down" || verb == "move" || verb == "up") {
            double x = 0, y = 0;
            if (args.size() != 3 || !parseId(args[0], c.id) || !parseCoordinate(args[1], x) ||
                !parseCoordinate(args[2], y)) {
                return fail(verb +
                            " needs a finger id (a whole number from 0) and X Y in design points "
                            "(-100000 to 100000)");
            }
            c.kind = verb == "down"   ? ScriptCommand::Kind::Down
                     : verb == "move" ? ScriptCommand::Kind::Move
                                      : ScriptCommand::Kind::Up;
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (verb == "tap" || verb == "pointer") {
            double x = 0, y = 0;
            if (args.size() != 2 || !parseCoordinate(args[0], x) || !parseCoordinate(args[1], y)) {
                return fail(verb + " needs X Y in design points (-100000 to 100000)");
            }
            c.kind = verb == "tap" ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::Pointer;
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (verb == "wheel") {
            double x = 0, y = 0;
            // The clicks travel in `seconds`, limited to 1000 either way. Fractions are allowed.
            if (args.size() != 3 || !parseCoordinate(args[0], x) || !parseCoordinate(args[1], y) ||
                !parseNumber(args[2], c.seconds) || std::abs(c.seconds) > 1000) {
                return fail(
                    "wheel needs X Y in design points and the clicks (positive: away from "
                    "the user)");
            }
            c.kind = ScriptCommand::Kind::Wheel;
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (verb == "key") {
            // The key is looked up here only to check the name; the command carries the name
            // itself, not the key.
            if (args.size() != 1 || !keyForName(args[0])) {
                return fail(
                    "key needs one key name: Escape, Back, Backspace, Return, Enter, Space, Menu, "
                    "Tab, F1, Delete, Left, Right, Up, Down, Home, End, or a letter or digit");
            }
            c.kind = ScriptCommand::Kind::Key;
            c.text = args[0];
        } else if (verb == "text") {
            if (rest.empty()) return fail("text needs the text to type");
            c.kind = ScriptCommand::Kind::Text;
            c.text = rest;
        } else if (verb == "screenshot" || verb == "dump") {
            const std::string extension = verb == "screenshot" ? ".png" : ".json";
            // The length test refuses a bare ".png" and also keeps the subtraction from wrapping
            // below zero. For "a.png" the comparison starts at index 1. A file name with a space
            // splits into two arguments and is refused.
            if (args.size() != 1 || args[0].size() <= extension.size() ||
                args[0].compare(args[0].size() - extension.size(), extension.size(), extension) !=
                    0) {
                return fail(verb + " needs one file name ending in " + extension);
            }
            c.kind =
                verb == "screenshot" ? ScriptCommand::Kind::Screenshot : ScriptCommand::Kind::Dump;
            c.text = args[0];
        } else if (verb == "quit") {
            if (!args.empty()) return fail("quit takes no arguments");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        commands.push_back(c);
    }
    return commands;
}

std::variant<std::vector<ScriptCommand>, ScriptError> loadScript(const std::string& path) {
    // Binary mode leaves line endings as they are, and trim removes any carriage return later.
    std::ifstream file(path, std::ios::binary);
    if (!file) return ScriptError{0, "cannot read the script file " + path};
    std::ostringstream content;
    // An empty file yields an empty string, which parses to an empty list rather than an error.
    content << file.rdbuf();
    return parseScript(content.str());
}

}  // namespace desktop
