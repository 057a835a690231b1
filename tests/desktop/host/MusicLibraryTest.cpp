/*
 * Checks the song list that a library builds from real files written by each test. The fixture
 * lays out a demo tree that mixes songs with entries to be passed over, and a user folder with one
 * song; the scan tests then compare names and locations with the expected order. The same library
 * object is used for repeated scans within a test, so these also cover what an earlier scan leaves
 * behind. The probe tests look at one file at a time to check how its name is derived.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/MusicLibrary.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

namespace fs = std::filesystem;
using desktop::MusicLibrary;

constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

class MusicLibraryScan : public ::testing::Test {
  protected:
    // Four of these count as songs: a_titled.wav, b_untitled.ogg, sub/c.wav and user/d.wav. The
    // others each give a different reason to be left out: plain text, an unreadable WAV, a song
    // without frames, a hidden folder, a hidden file and a named pipe.
    void SetUp() override {
        ASSERT_FALSE(songs.root.empty());
        ASSERT_FALSE(songs.song("demo/b_untitled.ogg", 0.3, kOgg).empty());
        ASSERT_FALSE(
            songs.song("demo/a_titled.wav", 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Café Groove 鼓")
                .empty());
        ASSERT_FALSE(songs.song("demo/sub/c.wav", 0.1).empty());
        songs.text("demo/notes.txt", "not a song\n");
        songs.text("demo/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
        ASSERT_FALSE(songs.song("demo/empty.wav", 0.0).empty());
        ASSERT_FALSE(songs.song("demo/.hidden/h.wav", 0.1).empty());
        ASSERT_FALSE(songs.song("demo/.dotfile.wav", 0.1).empty());
        // Opening a named pipe for reading normally blocks until a writer appears, so a scan that
        // tried to decode this one could hang instead of failing.
        songs.fifo("demo/pipe.wav");
        ASSERT_FALSE(songs.song("user/d.wav", 0.1).empty());
    }

    std::string demo() const { return (songs.root / "demo").string(); }
    std::string user() const { return (songs.root / "user").string(); }
    std::string at(const std::string& relative) const { return (songs.root / relative).string(); }

    SongFolder songs;
    MusicLibrary library;
};

TEST_F(MusicLibraryScan, ListsDecodableFilesInFolderOrder) {
    library.scan({demo(), user()});
    EXPECT_EQ(library.names(),
              (std::vector<std::string>{"Café Groove 鼓", "b_untitled", "c", "d"}));
    // Names and locations are parallel lists: the entry at one index in both describes the same
    // song.
    EXPECT_EQ(library.locations(),
              (std::vector<std::string>{at("demo/a_titled.wav"), at("demo/b_untitled.ogg"),
                                        at("demo/sub/c.wav"), at("user/d.wav")}));
    for (const std::string& location : library.locations()) {
        EXPECT_TRUE(fs::path(location).is_absolute()) << location;
    }
}

TEST_F(MusicLibraryScan, FolderOrderIsTheGivenOrder) {
    library.scan({user(), demo()});
    ASSERT_EQ(library.names().size(), 4u);
    EXPECT_EQ(library.names().front(), "d");
}

TEST_F(MusicLibraryScan, AFileOrFolderReachedTwiceIsListedOnce) {
    fs::create_directory_symlink(songs.root / "demo", songs.root / "user/link");
    fs::create_directory_symlink(songs.root / "demo", songs.root / "demo/sub/loop");
    // One link leads from user back into demo and the other makes demo contain itself, so the scan
    // has to recognise folders it has already visited. The missing folder and the empty path add
    // nothing and do not stop the scan.
    library.scan({demo(), demo(), user(), "/no/such/folder", ""});
    EXPECT_EQ(library.names(),
              (std::vector<std::string>{"Café Groove 鼓", "b_untitled", "c", "d"}));
}

TEST_F(MusicLibraryScan, ARelativeFolderGivesAbsoluteLocations) {
    const fs::path previous = fs::current_path();
    fs::current_path(songs.root);
    library.scan({"user"});
    // The working directory belongs to the whole process, so it is put back before the check. The
    // stored location must not depend on it any more.
    fs::current_path(previous);
    EXPECT_EQ(library.locations(), (std::vector<std::string>{at("user/d.wav")}));
}

TEST_F(MusicLibraryScan, DeepFoldersStopAtTheDepthLimit) {
    std::string relative = "deep";
    // Writes one level more than the scan may reach. If the limit were 3, files would go into
    // levels 0 to 4 and level0 to level3 would be expected, level0 lying in the scanned folder
    // itself.
    for (int depth = 0; depth <= MusicLibrary::kMaxDepth + 1; ++depth) {
        ASSERT_FALSE(
            songs.song(relative + "/level" + std::to_string(depth) + ".wav", 0.05).empty());
        relative += "/d";
    }
    library.scan({at("deep")});
    std::vector<std::string> expected;
    for (int depth = 0; depth <= MusicLibrary::kMaxDepth; ++depth) {
        expected.push_back("level" + std::to_string(depth));
    }
    // A folder's own songs come before those of its subfolders, although "d" sorts before
    // "level0.wav".
    EXPECT_EQ(library.names(), expected);
}

TEST_F(MusicLibraryScan, ARescanSeesNewChangedAndRemovedFiles) {
    library.scan({user()});
    ASSERT_EQ(library.names(), (std::vector<std::string>{"d"}));

    ASSERT_FALSE(songs.song("user/e.ogg", 0.2, kOgg).empty());
    // Rewritten with a title and a different length, so its size changes.
    ASSERT_FALSE(
        songs.song("user/d.wav", 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Retitled").empty());
    // The same library scans again, so nothing kept from the first scan may hide the new title.
    library.scan({user()});
    EXPECT_EQ(library.names(), (std::vector<std::string>{"Retitled", "e"}));

    fs::remove(songs.root / "user/d.wav");
    library.scan({user()});
    EXPECT_EQ(library.names(), (std::vector<std::string>{"e"}));
}

TEST(MusicLibraryProbe, TakesTheTitleElseTheFileName) {
    SongFolder songs;
    struct Case {
        std::string file;
        std::string title;
        std::string name;
    };
    // Only the last extension is cut from a file name, so "two.dots.wav" becomes "two.dots".
    // Titles are trimmed first, and one that is all blanks falls back to the file name.
    const std::vector<Case> cases = {
        {"plain.wav", "", "plain"},
        {"two.dots.wav", "", "two.dots"},
        {"tagged.wav", "  Drum Solo  ", "Drum Solo"},
        {"blank-tag.wav", "   ", "blank-tag"},
        {"tagged.ogg", "Ölfeld 太鼓", "Ölfeld 太鼓"},
    };
    for (const Case& c : cases) {
        const int format = c.file.ends_with(".ogg") ? kOgg : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const fs::path file = songs.song(c.file, 0.1, format, c.title);
        ASSERT_FALSE(file.empty()) << c.file;
        const std::optional<desktop::Song> song = MusicLibrary::probe(file);
        ASSERT_TRUE(song.has_value()) << c.file;
        EXPECT_EQ(song->name, c.name);
        EXPECT_EQ(song->location, file.string());
    }
}

// The byte E9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence that never follows
// here. It is replaced by EF BF BD, the replacement character U+FFFD, and the valid "Caf" stays.
TEST(MusicLibraryProbe, ATitleThatIsNotUtf8IsRepaired) {
    SongFolder songs;
    const fs::path file =
        songs.song("latin1.wav", 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Caf\xE9");
    ASSERT_FALSE(file.empty());
    const std::optional<desktop::Song> song = MusicLibrary::probe(file);
    ASSERT_TRUE(song.has_value());
    EXPECT_EQ(song->name, "Caf\xEF\xBF\xBD");
}

}  // namespace

// A scan told to stop ends at once with what it found so far; the next scan lists everything.
TEST_F(MusicLibraryScan, AStoppedScanEndsEarlyAndTheNextOneListsEverything) {
    // Raising the flag before the scan makes the early end certain without relying on timing.
    std::atomic<bool> stop{true};
    library.scan({demo(), user()}, &stop);
    EXPECT_TRUE(library.names().empty());
    stop = false;
    library.scan({demo(), user()}, &stop);
    EXPECT_EQ(library.names(),
              (std::vector<std::string>{"Café Groove 鼓", "b_untitled", "c", "d"}));
}
