/*
 * Checks how a song file is taken into the songs folder and how a download is named. The tests
 * make files in a SongFolder, hand each one to keepSong with the name it should go by, and compare
 * the returned outcome with what then lies in the folder. Names, repeated files and refused files
 * each have a test of their own. downloadName is checked alone, on plain strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/desktop/host/SongFiles.h"
#include "webhost/SongFiles.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files in `folder`, hidden ones too.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // A directory is read in no set order, so the names are sorted to compare with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SongFiles, KeepsASongUnderItsOwnNameWithoutFolderOrHiddenDot) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"groove.wav", "groove.wav"},
        {"../../etc/groove.wav", "groove.wav"},
        {".groove.wav", "_groove.wav"},
        {"", "song"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // A new folder for each case: the first two both end as groove.wav, and in a shared folder
        // the second would meet the first's file.
        SongFolder songs;
        const fs::path staged = songs.song("staged/upload", 0.2);
        const webhost::HostOutcome kept =
            webhost::keepSong(staged.string(), c.given, (songs.root / "songs/").string());
        ASSERT_TRUE(kept.ok) << kept.message;
        EXPECT_EQ(kept.prompt, "Song added");
        EXPECT_EQ(kept.path, (songs.root / "songs" / c.kept).string());
        EXPECT_EQ(bytesOf(kept.path), bytesOf(staged));
        EXPECT_EQ(filesIn(songs.root / "songs"), std::vector<std::string>{c.kept});
        EXPECT_TRUE(fs::exists(staged));  // the caller removes what it staged
    }
}

TEST(SongFiles, ATakenNameGetsANumberAndTheSameFileIsKeptOnce) {
    SongFolder songs;
    const std::string folder = (songs.root / "songs/").string();
    const fs::path first = songs.song("a/beat.wav", 0.2);
    // Another length gives other bytes, so this is a different song under a taken name and not a
    // repeat.
    const fs::path other = songs.song("b/beat.wav", 0.3);
    ASSERT_TRUE(webhost::keepSong(first.string(), "beat.wav", folder).ok);
    const webhost::HostOutcome second = webhost::keepSong(other.string(), "beat.wav", folder);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(fs::path(second.path).filename(), "beat (2).wav");
    // Each of them again: found where it is, nothing copied.
    const webhost::HostOutcome again = webhost::keepSong(other.string(), "beat.wav", folder);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.path, second.path);
    EXPECT_NE(again.message.find("already"), std::string::npos) << again.message;
    EXPECT_EQ(again.prompt, "Song already there");
    // The first song is found under its plain name even though a numbered one now lies beside it.
    EXPECT_EQ(webhost::keepSong(first.string(), "beat.wav", folder).path, folder + "beat.wav");
    // A space sorts before a dot, so the numbered name comes first.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"beat (2).wav", "beat.wav"}));
}

TEST(SongFiles, WhatThePlayerCannotPlayIsNotKept) {
    SongFolder songs;
    const std::string folder = (songs.root / "songs/").string();
    const struct {
        const char* what;
        fs::path staged;
    } cases[] = {
        {"text", songs.text("x/notes.mp3", "just some words, no sound")},
        {"empty", songs.text("x/empty.wav", "")},
        {"a rate the player does not play",
         songs.song("x/odd.wav", 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "", 7)},
        {"missing", songs.root / "x/none.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name given is song.wav in each case, so the refusal has to come from the staged file
        // itself and not from its extension.
        const webhost::HostOutcome kept = webhost::keepSong(c.staged.string(), "song.wav", folder);
        EXPECT_FALSE(kept.ok);
        EXPECT_TRUE(kept.path.empty());
        EXPECT_NE(kept.message.find("not a song"), std::string::npos) << kept.message;
        EXPECT_EQ(kept.prompt, "Not a song");
        // A refusal leaves nothing behind, not even a partly written file.
        EXPECT_TRUE(filesIn(folder).empty());
    }
}

TEST(SongFiles, DownloadNamesKeepTheRecordingsName) {
    EXPECT_EQ(webhost::downloadName("2026-12-25 15.42.10", "wav"), "2026-12-25 15.42.10.wav");
    // The slash and the backslash each become an underscore, so the name cannot point into another
    // folder.
    EXPECT_EQ(webhost::downloadName("a/b\\c", "mid"), "a_b_c.mid");
    EXPECT_EQ(webhost::downloadName("", "mid"), "recording.mid");
}
