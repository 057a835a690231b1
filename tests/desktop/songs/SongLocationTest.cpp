/*
 * Checks that a song's path survives as UTF-8 text even when its bytes are not UTF-8, and that the
 * player accepts that text back. The first test runs the two conversions over tables of inputs.
 * The fixture's tests write real files into a temporary folder and load them into a player on a
 * headless engine, where playback moves on as the test pulls frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/MusicLibrary.h"
#include "desktop/MusicPlayer.h"
#include "desktop/SongLocation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Dictionary.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"
#include "engine/io/Utf8Repair.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

TEST(SongLocation, PathsThatAreNotUtf8BecomeFileUris) {
    const struct {
        std::string path;
        std::string location;
    } cases[] = {
        {"/home/a/Music/song.ogg", "/home/a/Music/song.ogg"},
        {"/home/a/M\xC3\xBCsik/100% sch\xC3\xB6n #1?.ogg",
         "/home/a/M\xC3\xBCsik/100% sch\xC3\xB6n #1?.ogg"},  // valid UTF-8 stays plain
        {"/music/caf\xE9.ogg", "file:///music/caf%E9.ogg"},  // Latin-1
        {"/m/a b%\xFF\xFE/x#y?.wav", "file:///m/a%20b%25%FF%FE/x%23y%3F.wav"},
        {"/\xC0\xAF.ogg", "file:///%C0%AF.ogg"},  // an overlong "/" is no separator
    };
    // The way back must give the exact bytes: "100% sch" in a plain path is not percent-decoded,
    // while %E9 in a URI becomes the single byte E9 again.
    for (const auto& c : cases) {
        const std::string location = desktop::songLocationForPath(c.path);
        EXPECT_EQ(location, c.location) << c.path;
        EXPECT_TRUE(engine::isValidUtf8(location)) << c.path;
        EXPECT_EQ(desktop::songPathForLocation(location), c.path) << c.path;
    }
    // An empty path means the location is refused. Only an empty host or "localhost" counts as
    // this machine, each % needs two hex digits in either case, and %00 is refused because a zero
    // byte would end a C string early.
    const struct {
        const char* location;
        const char* path;
    } decoded[] = {
        {"file:///a%20b", "/a b"},  {"file://localhost/x%2fy", "/x/y"},
        {"file://host/x", ""},      {"file://", ""},
        {"file:///bad%zz", ""},     {"file:///end%4", ""},
        {"file:///nul%00here", ""}, {"relative/file.ogg", "relative/file.ogg"},
        {"null", "null"},
    };
    for (const auto& d : decoded) {
        EXPECT_EQ(desktop::songPathForLocation(d.location), d.path) << d.location;
    }
}

class SongLocationPlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AudioOptions options;
        options.headless = true;
        ASSERT_TRUE(audio.open(options));
    }
    void TearDown() override { audio.close(); }
    // Declared before the engine, so destroyed after it: the files outlive whatever plays them.
    SongFolder songs;
    engine::AudioEngine audio;
};

TEST_F(SongLocationPlayback, ASongWhoseNameIsNotUtf8SurvivesARecordingFileAndPlays) {
    ASSERT_FALSE(songs.song("caf\xE9 ol\xE9.wav", 1.0).empty());
    desktop::MusicLibrary library;
    library.scan({songs.root.string()});
    ASSERT_EQ(library.songs().size(), 1u);
    const std::string location = library.songs()[0].location;
    EXPECT_EQ(location.rfind("file://", 0), 0u) << location;

    // Through a property list, as a recording stores it.
    engine::Dictionary saved;
    saved.setValue("URL", location);
    const std::string file = songs.path("r.plist").string();
    ASSERT_TRUE(engine::PlistWriter::writeFile(saved, file));
    engine::Dictionary read;
    ASSERT_EQ(engine::PlistReader::readFile(file, read), engine::PlistReadResult::ok);
    EXPECT_EQ(read.valueForKey("URL"), location);

    desktop::MusicPlayer player{&audio};
    player.initWithLocation(read.valueForKey("URL"));
    EXPECT_EQ(player.location(), location);
    EXPECT_DOUBLE_EQ(player.lengthSeconds(), 1.0);
    player.playAt(0.5);
    EXPECT_TRUE(player.isPlaying());
    // 4800 frames at 48000 a second are 0.1 s, which takes the position from 0.5 to 0.6.
    audio.pull(4800);
    EXPECT_NEAR(player.positionSeconds(), 0.6, 0.005);

    // A plain path to a UTF-8 name is handed out and played as it is.
    const std::string plain = songs.song("plain.wav", 1.0).string();
    library.scan({songs.root.string()});
    // The second scan replaces the first one's list, so there are 2 songs and not 3, and r.plist
    // in the same folder is not counted.
    ASSERT_EQ(library.songs().size(), 2u);
    EXPECT_EQ(library.songs()[1].location, plain);
    player.initWithLocation(plain);
    EXPECT_EQ(player.location(), plain);
}

TEST_F(SongLocationPlayback, AUriToSomethingThatIsNoSongFileHoldsNothing) {
    const std::string song = songs.song("ok.wav", 1.0).string();
    // Opening the pipe to read would block and /dev/zero has no end, so a player that simply read
    // them would hang here. The "elsewhere" entry names a playable file, leaving its host as the
    // only reason to refuse it.
    const std::vector<std::string> locations = {
        "file://" + songs.fifo("pipe.wav").string(),
        "file://" + songs.root.string(),
        "file://" + songs.text("fake.wav", "RIFF no wave").string(),
        "file:///dev/zero",
        "file://elsewhere" + song,
        "null",
    };
    desktop::MusicPlayer player{&audio};
    for (const std::string& location : locations) {
        // A good song is loaded before each bad location, so the empty results show that the
        // failed load also drops the previous song.
        player.initWithLocation(song);
        ASSERT_EQ(player.location(), song);
        player.initWithLocation(location);
        EXPECT_EQ(player.location(), "") << location;
        EXPECT_EQ(player.lengthSeconds(), 0.0) << location;
        player.play();
        EXPECT_FALSE(player.isPlaying()) << location;
    }
}

}  // namespace
