/*
 * Works out which folders hold the user's songs. musicScanFolders puts the demo folder first and
 * then the folders it was given; only when none were given does it ask userMusicFolder. That one
 * tries the environment, then the user-dirs.dirs file through musicDirFromUserDirs, then a default
 * under the home folder. An empty string or nullopt means "not known" and sends the search on to
 * the next source.
 */
#include "desktop/MusicFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

// An unset variable and one set to nothing both come back empty, so callers need one test for the
// two.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Returns a view into the caller's text, which must outlive it. The carriage return is trimmed
// too, so lines ending in CR LF parse the same way.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A lone "/" is kept, as stripping it would turn the root folder into an empty path.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::optional<std::string> musicDirFromUserDirs(std::string_view fileText, std::string_view home) {
    std::optional<std::string> found;
    std::istringstream lines{std::string(fileText)};
    std::string rawLine;
    while (std::getline(lines, rawLine)) {
        std::string_view line = trim(rawLine);
        constexpr std::string_view kKey = "XDG_MUSIC_DIR";
        // Comment lines fail here because they start with "#". A longer name such as
        // XDG_MUSIC_DIRS gets past this test but fails the next one, which wants "=" after the
        // key.
        if (!line.starts_with(kKey)) continue;
        line = trim(line.substr(kKey.size()));
        if (!line.starts_with('=')) continue;
        line = trim(line.substr(1));
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            line = line.substr(1, line.size() - 2);
        }
        std::string value;
        if (line.starts_with("$HOME")) {
            const std::string_view rest = line.substr(5);
            if (!rest.empty() && rest.front() != '/') continue;  // "$HOMEx" is not under $HOME
            // Without a home folder, "$HOME/Music" would turn into "/Music", a different place, so
            // the entry is ignored.
            if (home.empty()) continue;
            value = std::string(home) + std::string(rest);
        } else if (line.starts_with('/')) {
            value = std::string(line);
        } else {
            continue;
        }
        // Both sides lose their trailing slashes before they are compared: with home "/home/u",
        // the entry "$HOME/" becomes "/home/u" and counts as unset. Such an entry also cancels a
        // folder found on an earlier line.
        value = withoutTrailingSlashes(std::move(value));
        // The last entry wins, as in the shell that this file is written for.
        found = value == withoutTrailingSlashes(std::string(home)) ? std::nullopt
                                                                   : std::optional(value);
    }
    return found;
}

std::string userMusicFolder() {
    const std::string fromEnvironment = environment("XDG_MUSIC_DIR");
    if (!fromEnvironment.empty()) return fromEnvironment;
    const std::string home = environment("HOME");
    std::string configHome = environment("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) {
        std::ifstream file(configHome + "/user-dirs.dirs");
        // A file that cannot be opened is no error; the default folder below is used instead.
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            if (std::optional<std::string> folder = musicDirFromUserDirs(text.str(), home)) {
                return *folder;
            }
        }
    }
    return home.empty() ? std::string() : home + "/Music";
}

std::vector<std::string> musicScanFolders(const std::string& demoSongsFolder,
                                          const std::vector<std::string>& musicDirs) {
    std::vector<std::string> folders;
    if (!demoSongsFolder.empty()) folders.push_back(demoSongsFolder);
    if (!musicDirs.empty()) {
        folders.insert(folders.end(), musicDirs.begin(), musicDirs.end());
    } else if (std::string user = userMusicFolder(); !user.empty()) {
        folders.push_back(std::move(user));
    }
    return folders;
}

}  // namespace desktop
