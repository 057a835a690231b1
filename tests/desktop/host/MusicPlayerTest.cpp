/*
 * Checks the song player over an audio engine that runs only when a test pulls frames, so playback
 * time is under the test's control and needs no sound device. Every pull also passes through an
 * output tap that records the loudest sample. Tests can therefore compare what the player reports
 * with what is really heard, including silence after a stop or a failed load. A song is loaded
 * first and then started, and the player's volume is kept apart from the song.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/MusicPlayer.h"
#include "engine/audio/AudioEngine.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

constexpr int kRate = engine::AudioEngine::kSampleRate;

// The player over a headless audio engine that the test pulls, with the loudest sample of the
// last pull kept by the output tap.
class HeadlessPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(songs.root.empty());
        song = songs.song("one-second.wav", 1.0).string();
        ASSERT_FALSE(song.empty());
        audio.setOutputTap(&HeadlessPlayer::tap, this);
        engine::AudioOptions options;
        options.headless = true;
        ASSERT_TRUE(audio.open(options));
    }
    void TearDown() override { audio.close(); }

    // Pulls `seconds` of output in pieces of 10 ms, as the frame loop does.
    void pull(double seconds) {
        // Starting from zero on each pull lets a test pull past a fade first and then measure the
        // silence alone.
        m_peak = 0;
        const int frames = static_cast<int>(std::lround(seconds * kRate));
        // At 48000 frames a second, 0.02 s is 960 frames, pulled as two pieces. The min shortens
        // the last piece when the total is not a multiple of 480.
        for (int done = 0; done < frames; done += 480) audio.pull(std::min(480, frames - done));
    }
    float peak() const { return m_peak; }

    SongFolder songs;
    std::string song;
    engine::AudioEngine audio;
    // Declared after the engine it points to, so it is destroyed first. TearDown has already
    // closed the engine by then, so the player's destruction must work with a closed one.
    desktop::MusicPlayer player{&audio};

  private:
    // Static because the engine takes a plain function pointer; the fixture comes back through the
    // user pointer.
    static void tap(void* user, const float* frames, int frameCount, int64_t) {
        auto* self = static_cast<HeadlessPlayer*>(user);
        // Frames are interleaved stereo, two samples each, so both sides count towards the peak.
        for (int i = 0; i < frameCount * 2; ++i) {
            self->m_peak = std::max(self->m_peak, std::fabs(frames[i]));
        }
    }
    float m_peak = 0;
};

TEST_F(HeadlessPlayer, PlaysTheHeldSongWhileFramesArePulled) {
    player.initWithLocation(song);
    EXPECT_EQ(player.location(), song);
    EXPECT_DOUBLE_EQ(player.lengthSeconds(), 1.0);
    EXPECT_FALSE(player.isPlaying());

    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.positionSeconds(), 0.0, 1e-9);
    pull(0.25);
    EXPECT_NEAR(player.positionSeconds(), 0.25, 0.005);
    EXPECT_GT(peak(), 0.3f);
    pull(0.25);
    EXPECT_NEAR(player.positionSeconds(), 0.5, 0.005);

    player.stop();
    EXPECT_FALSE(player.isPlaying());
    pull(0.02);  // the stop's short fade
    pull(0.1);
    EXPECT_LT(peak(), 0.01f);
}

// The app sees the end of a song when the whole seconds of position and length meet.
TEST_F(HeadlessPlayer, ThePositionReachesTheLengthAtTheEnd) {
    player.initWithLocation(song);
    player.playAt(0.75);
    EXPECT_NEAR(player.positionSeconds(), 0.75, 1e-9);
    // Only 0.25 s of the song is left, so this pull runs past its end. The position must stop at
    // exactly 1.0 and not run on to 1.25.
    pull(0.5);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionSeconds(), player.lengthSeconds());
    EXPECT_GE(std::floor(player.positionSeconds()), std::floor(player.lengthSeconds()));
}

TEST_F(HeadlessPlayer, PlayAtClampsThePosition) {
    player.initWithLocation(song);
    player.playAt(-3.0);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.positionSeconds(), 0.0, 1e-9);
    // NaN fails every ordered comparison, so plain bounds checks can let it through; it has to
    // start the song from the beginning.
    player.playAt(NAN);
    EXPECT_NEAR(player.positionSeconds(), 0.0, 1e-9);
    // A position past the end becomes the length, so the song finishes within the short pull that
    // follows.
    player.playAt(99.0);
    pull(0.05);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionSeconds(), 1.0);
}

TEST_F(HeadlessPlayer, VolumeReachesTheOutputAndOutlivesTheSong) {
    // Set before a song is loaded, so the player has to remember the volume and apply it to the
    // next song. The later change must reach a song that is already playing.
    player.setVolume(0.0f);
    player.initWithLocation(song);
    player.play();
    pull(0.2);
    EXPECT_LT(peak(), 0.01f);
    player.setVolume(1.0f);
    pull(0.1);
    EXPECT_GT(peak(), 0.3f);
}

TEST_F(HeadlessPlayer, ALocationThatHoldsNoSongPlaysNothing) {
    // Covers an empty path, a missing file, a folder, a named pipe that could block on opening, a
    // false WAV and plain text.
    const std::vector<std::string> locations = {
        "",
        (songs.root / "missing.wav").string(),
        songs.root.string(),
        songs.fifo("pipe.wav").string(),
        songs.text("garbage.wav", "RIFF this is not a wave file at all").string(),
        songs.text("notes.txt", "hello").string(),
    };
    for (const std::string& location : locations) {
        SCOPED_TRACE(location);
        // A song plays first: the failed load stops it and nothing stays held.
        player.initWithLocation(song);
        player.play();
        pull(0.05);
        ASSERT_TRUE(player.isPlaying());

        player.initWithLocation(location);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.location(), "");
        // Starting after a failed load must not bring back the song that played before.
        player.play();
        player.playAt(0.5);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.lengthSeconds(), 0.0);
        EXPECT_EQ(player.positionSeconds(), 0.0);
        pull(0.02);  // the stop's short fade
        pull(0.1);
        EXPECT_LT(peak(), 0.01f);
    }
}

// With a null engine even a valid song is not held, and each call must still return normally and
// report the same state as an empty player.
TEST(MusicPlayerWithoutAudio, HoldsNothing) {
    SongFolder songs;
    const std::string song = songs.song("a.wav", 0.2).string();
    desktop::MusicPlayer player(nullptr);
    player.initWithLocation(song);
    player.play();
    player.setVolume(0.5f);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.location(), "");
    EXPECT_EQ(player.lengthSeconds(), 0.0);
}

}  // namespace
