/*
 * Checks how the user's music folder is chosen and which folders a song scan visits. The parser
 * takes its text and home path as arguments and is tested with a table. The other functions depend
 * on environment variables, so their tests run in a fixture that records each variable before
 * changing it and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "desktop/MusicFolders.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

using desktop::musicDirFromUserDirs;

TEST(MusicFolders, ReadsTheMusicLineOfUserDirs) {
    struct Case {
        const char* text;
        std::optional<std::string> folder;
    };
    // $HOME counts only as a whole path component: with the home "/home/u", "$HOME/Musik" gives
    // "/home/u/Musik", but "$HOMEWORK/x" gives nothing. The last of two valid lines wins, and a
    // trailing slash is dropped.
    const std::vector<Case> cases = {
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/u/Musik"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"/srv/music/\"\n",
         "/srv/music"},
        {"  XDG_MUSIC_DIR = \"$HOME/My Music\"  \r\n", "/home/u/My Music"},
        {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "/home/u/B"},
        {"XDG_MUSIC_DIR=\"$HOME/\"\n", std::nullopt},  // the home folder: not set
        {"XDG_MUSIC_DIR=\"$HOME\"\n", std::nullopt},
        {"XDG_MUSIC_DIR=\"relative/music\"\n", std::nullopt},
        {"XDG_MUSIC_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"#XDG_MUSIC_DIR=\"$HOME/Musik\"\n", std::nullopt},
        {"XDG_MUSIC_DIRS=\"$HOME/Musik\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(musicDirFromUserDirs(c.text, "/home/u"), c.folder) << c.text;
    }
}

// Sets environment variables for one test and puts the old values back.
class Environment : public ::testing::Test {
  protected:
    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }
    void TearDown() override {
        for (auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

  private:
    // Keeps only the first value seen for a name, so setting a variable twice in one test cannot
    // replace the original with the test's own value. An empty optional means the variable was not
    // set, which TearDown restores by unsetting it.
    void remember(const char* name) {
        for (const auto& saved : m_saved) {
            if (saved.first == name) return;
        }
        const char* value = getenv(name);
        // The value is copied because the pointer from getenv may not survive the setenv that
        // follows.
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(Environment, UserMusicFolderPrefersTheVariableThenUserDirsThenHomeMusic) {
    SongFolder home;
    set("HOME", home.root.string());
    // Cleared so that the settings of the machine running the test cannot decide the result.
    unset("XDG_CONFIG_HOME");
    unset("XDG_MUSIC_DIR");
    EXPECT_EQ(desktop::userMusicFolder(), home.root.string() + "/Music");

    home.text(".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(desktop::userMusicFolder(), home.root.string() + "/Tunes");

    // The file under .config still names Tunes, so the next result shows that XDG_CONFIG_HOME
    // takes its place.
    home.text("other-config/user-dirs.dirs", "XDG_MUSIC_DIR=\"/elsewhere\"\n");
    set("XDG_CONFIG_HOME", (home.root / "other-config").string());
    EXPECT_EQ(desktop::userMusicFolder(), "/elsewhere");

    set("XDG_MUSIC_DIR", "/from/variable");
    EXPECT_EQ(desktop::userMusicFolder(), "/from/variable");
}

TEST_F(Environment, ScanFoldersAreDemoThenMusicDirsOrTheUserFolder) {
    set("XDG_MUSIC_DIR", "/user/music");
    EXPECT_EQ(desktop::musicScanFolders("/res/music", {}),
              (std::vector<std::string>{"/res/music", "/user/music"}));
    EXPECT_EQ(desktop::musicScanFolders("/res/music", {"/a", "/b"}),
              (std::vector<std::string>{"/res/music", "/a", "/b"}));
    // An empty demo folder is left out of the list instead of being passed on as an empty path.
    EXPECT_EQ(desktop::musicScanFolders("", {"/a"}), (std::vector<std::string>{"/a"}));
}

}  // namespace
