/*
 * Plays generated song files through the music stream and compares what was mixed with the source
 * samples, together with the reported position, length and state. The fixture writes a two-second
 * song and opens a headless engine that captures its output; `pull` moves the engine on and
 * returns the newly captured samples. As the song is known frame by frame, a start position in
 * seconds becomes an index into it and the expected output follows. A file has to be loaded before
 * it can play, and sound and position move on when frames are pulled. Two tests stand apart from
 * the fixture: one drives the heard position with a virtual clock, the other runs the decoder on
 * its own thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicStream.h"
#include "engine/base/Clock.h"
#include "tests/engine/audio/AudioLogLines.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

// 48000 samples per second divided by 60 loop frames gives 800.
constexpr int kFrame = 800;  // one frame of the 60 Hz headless loop

// A song whose every frame is different and never silent: left rises, right is a sine.
std::vector<float> song(int frames, int rate) {
    std::vector<float> samples = tonefile::sine(frames, 330.0, rate, 0.2f, 2);
    // Replaces the sine on the left with a ramp from 0.1 to just under 0.5, so a wrong offset
    // shows in the values: frame 48000 of 96000 is 0.3. The right side is lifted to swing around
    // 0.3, between about 0.1 and 0.5.
    for (int f = 0; f < frames; ++f) samples[f * 2] = 0.1f + 0.4f * f / frames;
    for (int f = 0; f < frames; ++f) samples[f * 2 + 1] += 0.3f;
    return samples;
}

// Gives each test its own folder, song and open engine. Tests reach the stream through `m_music`
// and move time with `pull`.
class MusicStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_song = song(96000, 48000);  // 2 s
        ASSERT_TRUE(tonefile::write(m_dir / "song.wav", m_song, 2, 48000));
        AudioOptions options;
        options.headless = true;
        options.capturePath = (m_dir / "capture.wav").string();
        ASSERT_TRUE(m_audio.open(options));
    }
    void TearDown() override {
        // The engine is closed first because its capture file lies in the folder that is removed
        // next.
        m_audio.close();
        std::filesystem::remove_all(m_dir);
    }
    // Pulls `frames` frames in loop frames and returns what was mixed, read from the capture.
    std::vector<float> pull(int frames) {
        // The capture holds everything since the engine was opened, so the clock before pulling
        // marks where the new part begins. At sample 4800, the first 9600 floats are skipped.
        const int64_t from = m_audio.sampleClock();
        // The last piece may be short: 2834 frames are pulled as 800, 800, 800 and 434.
        for (int done = 0; done < frames; done += kFrame)
            m_audio.pull(std::min(kFrame, frames - done));
        std::vector<float> all = tonefile::read(m_dir / "capture.wav");
        return std::vector<float>(all.begin() + from * 2, all.end());
    }

    std::filesystem::path m_dir = tonefile::makeTempDir();
    std::vector<float> m_song;
    AudioEngine m_audio;
    // Bound to a part of `m_audio`, so it must stay declared after it.
    MusicStream& m_music = m_audio.music();
};

TEST_F(MusicStreamTest, PlaysTheFileFromTheStartWithPositionFromTheSampleClock) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    EXPECT_DOUBLE_EQ(m_music.lengthSeconds(), 2.0);
    EXPECT_EQ(m_music.positionSeconds(), 0.0);
    EXPECT_FALSE(m_music.isPlaying());
    m_music.play();
    EXPECT_TRUE(m_music.isPlaying());
    const std::vector<float> first = pull(30 * kFrame);
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 0.5);
    // At the default volume the samples, at most about 0.5, pass through the mixer unchanged and
    // can be compared exactly.
    EXPECT_EQ(first, std::vector<float>(m_song.begin(), m_song.begin() + 30 * kFrame * 2));

    // 24000 of the 96000 frames have played. The other 72000 fill 90 loop frames, which leaves 5
    // of these 95 silent.
    const std::vector<float> rest = pull(95 * kFrame);
    EXPECT_EQ(std::vector<float>(rest.begin(), rest.begin() + 90 * kFrame * 2),
              std::vector<float>(m_song.begin() + 30 * kFrame * 2, m_song.end()));
    EXPECT_EQ(rest[90 * kFrame * 2], 0.0f);  // silence after the end
    EXPECT_TRUE(m_music.ended());
    EXPECT_FALSE(m_music.isPlaying());
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), m_music.lengthSeconds());
}

TEST_F(MusicStreamTest, EndIsReportedWhenTheLastSampleHasPlayed) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    m_music.play(1.9);  // 4800 frames = 6 loop frames
    pull(5 * kFrame);
    // 800 frames are still to be heard, so the end must not be reported yet, however far decoding
    // has got.
    EXPECT_FALSE(m_music.ended());
    EXPECT_TRUE(m_music.isPlaying());
    pull(kFrame);
    EXPECT_TRUE(m_music.ended());
}

TEST_F(MusicStreamTest, PlayFromAPositionSeeksThere) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    struct Case {
        double from;
        int64_t frame;
    };
    // Seconds times 48000 gives the frame: 0.25 is 12000. A negative position is clamped to the
    // start.
    for (const Case& c : {Case{1.5, 72000}, Case{0.25, 12000}, Case{-3.0, 0}}) {
        SCOPED_TRACE(c.from);
        m_music.stop();
        // Without this pull the old playback would fade out under the new one and spoil the exact
        // comparison.
        pull(kFrame);  // the fade of what played
        m_music.play(c.from);
        // The position is already that of the new start before anything has been pulled.
        EXPECT_DOUBLE_EQ(m_music.positionSeconds(), c.frame / 48000.0);
        const std::vector<float> out = pull(kFrame);
        EXPECT_EQ(out, std::vector<float>(m_song.begin() + c.frame * 2,
                                          m_song.begin() + (c.frame + kFrame) * 2));
        EXPECT_DOUBLE_EQ(m_music.positionSeconds(), (c.frame + kFrame) / 48000.0);
    }
    m_music.play(10.0);  // past the end: clamped, it has nothing left to play
    pull(kFrame);
    EXPECT_TRUE(m_music.ended());
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 2.0);
}

TEST_F(MusicStreamTest, StopFadesOutAndKeepsThePosition) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    m_music.play();
    pull(6 * kFrame);
    m_music.stop();
    EXPECT_FALSE(m_music.isPlaying());
    EXPECT_FALSE(m_music.ended());
    // Six loop frames are 4800 samples, or 0.1 s. The fade that follows still plays samples but
    // doesn't move the position.
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 0.1);
    const std::vector<float> out = pull(kFrame);
    EXPECT_GT(out[0], 0.0f);
    // The left channel of the song rises, so a lower sample halfway through can come only from the
    // fade.
    EXPECT_LT(out[(Mixer::kMusicFadeFrames / 2) * 2], out[0]);
    for (std::size_t i = Mixer::kMusicFadeFrames * 2; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << i;
    }
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 0.1);
}

// What the mixer makes of an old playback fading out under a new one, frame by frame: the new
// one at full level from its first frame, the old one falling to silence over the fade.
float crossfaded(float incoming, float outgoing, int frame, float volume) {
    float mixed = 0.0f;
    if (frame < Mixer::kMusicFadeFrames) {
        // With a fade of N frames the first factor is (N - 1) / N and the last is 0, so the old
        // playback is already slightly lowered on the new one's first frame.
        const float fade = static_cast<float>(Mixer::kMusicFadeFrames - 1 - frame) /
                           static_cast<float>(Mixer::kMusicFadeFrames);
        mixed += outgoing * (volume * fade);
    }
    return mixed + incoming * volume;
}

TEST_F(MusicStreamTest, RestartFadesTheOldPlaybackOutUnderTheNewOne) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    m_music.setVolume(0.5f);  // old and new together stay below the limiter's knee
    m_music.play();
    pull(6 * kFrame);
    m_music.play(1.0);
    const std::vector<float> out = pull(kFrame);
    for (int f = 0; f < kFrame; ++f) {
        for (int c = 0; c < 2; ++c) {
            // The new playback starts at 1.0 s, frame 48000. The old one doesn't freeze while it
            // fades: it reads on from frame 4800, where the restart met it.
            const float incoming = m_song[(48000 + f) * 2 + c];
            const float outgoing = m_song[(6 * kFrame + f) * 2 + c];
            ASSERT_NEAR(out[f * 2 + c], crossfaded(incoming, outgoing, f, 0.5f), 1e-6f)
                << f << " " << c;
        }
    }
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 1.0 + kFrame / 48000.0);
    EXPECT_TRUE(m_music.isPlaying());
}

// A start on an exact sample of the clock, from a position of the file; music that plays
// until then goes on up to that sample and fades out under the new start.
TEST_F(MusicStreamTest, ScheduledStartBeginsOnItsSampleFromItsPosition) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    m_music.setVolume(0.5f);
    struct Case {
        int64_t sample;
        double from;
        bool overOld;  // another playback is heard until then
    };
    // The samples cover a start inside a loop frame (1234, 2000), one on its border (1600) and one
    // just after it (2401), with and without music playing before.
    const Case cases[] = {{1234, 0.5, false},
                          {2 * kFrame, 0.25, false},
                          {3 * kFrame + 1, 1.0, true},
                          {2000, 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        m_music.stop();
        pull(kFrame);
        // `playAt` takes an absolute sample of the engine's clock, and the clock has moved on
        // since the earlier cases.
        const int64_t base = m_audio.sampleClock();
        if (c.overOld) m_music.play(1.5);
        ASSERT_TRUE(m_music.playAt(base + c.sample, c.from));
        EXPECT_TRUE(m_music.isPlaying());
        // With nothing else playing, the position waits at the new start. When older music is
        // still heard, it is checked only after the new start has run.
        if (!c.overOld) {
            EXPECT_DOUBLE_EQ(m_music.positionSeconds(), c.from);
        }
        const std::vector<float> out = pull(static_cast<int>(c.sample) + 2 * kFrame);
        // The positions are exact binary fractions, so the cast loses nothing: 0.25 gives 12000.
        const auto from = static_cast<int64_t>(c.from * 48000);
        for (int64_t f = 0; f < c.sample + 2 * kFrame; ++f) {
            const float old = c.overOld ? m_song[(72000 + f) * 2] : 0.0f;
            // Before the start just the old music counts, at half volume and without a fade. From
            // the start on, the old one reads further from frame 72000 while it falls to silence.
            const float expected = f < c.sample
                                       ? old * 0.5f
                                       : crossfaded(m_song[(from + f - c.sample) * 2],
                                                    c.overOld ? m_song[(72000 + f) * 2] : 0.0f,
                                                    static_cast<int>(f - c.sample), 0.5f);
            ASSERT_NEAR(out[f * 2], expected, 1e-6f) << f;
        }
        EXPECT_DOUBLE_EQ(m_music.positionSeconds(), c.from + 2 * kFrame / 48000.0);
    }
    EXPECT_EQ(m_audio.lateStarts(), 0);
}

TEST_F(MusicStreamTest, StopCancelsAStartThatIsStillWaiting) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    ASSERT_TRUE(m_music.playAt(3000, 0.5));
    pull(kFrame);
    m_music.stop();
    EXPECT_FALSE(m_music.isPlaying());
    // Takes the clock from 800 to 5600, past the cancelled start at 3000.
    const std::vector<float> out = pull(6 * kFrame);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), static_cast<long>(out.size()));
    EXPECT_FALSE(m_music.isPlaying());
    // Nor does a second scheduled start leave the first one behind.
    ASSERT_TRUE(m_music.playAt(m_audio.sampleClock() + 100, 0.0));
    ASSERT_TRUE(m_music.playAt(m_audio.sampleClock() + 900, 1.0));
    const std::vector<float> later = pull(2 * kFrame);
    // If the first start were still waiting, it would be heard from frame 100 on.
    for (int f = 0; f < 900; ++f) ASSERT_EQ(later[f * 2], 0.0f) << f;
    // The second start comes in at full level, with no fade-in: its first sample equals frame
    // 48000 of the song.
    EXPECT_EQ(later[900 * 2], m_song[48000 * 2]);
}

TEST(MusicStreamHeard, PositionIsThatOfTheSampleBeingHeard) {
    const std::filesystem::path dir = tonefile::makeTempDir();
    ASSERT_TRUE(tonefile::write(dir / "song.wav", song(96000, 48000), 2, 48000));
    VirtualClock clock;
    AudioEngine audio;
    AudioOptions options;
    options.headless = true;
    options.clock = &clock;
    // The sample being heard lags 256 frames behind the mixed one, and the position has to follow
    // the heard one.
    options.queuedFrames = 256;
    ASSERT_TRUE(audio.open(options));
    ASSERT_TRUE(audio.music().load((dir / "song.wav").string()));
    audio.music().play(0.5);
    struct Step {
        double seconds;   // the clock, after a pull up to it
        double position;  // heard
    };
    // After 0.004 s just 192 frames are mixed, fewer than the 256 queued, so the position stays at
    // 0.5. After 0.1 s it is 4800 - 256 = 4544 frames further.
    for (const Step& step : {Step{0.004, 0.5}, Step{0.1, 0.5 + (0.1 * 48000 - 256) / 48000},
                             Step{1.0, 0.5 + (48000.0 - 256) / 48000}}) {
        SCOPED_TRACE(step.seconds);
        // The steps hold absolute times, so the clock is moved by the difference.
        clock.advance(step.seconds - clock.nowSeconds());
        audio.pull();
        EXPECT_EQ(audio.heardSample(), audio.sampleClock() - 256);
        EXPECT_NEAR(audio.music().positionSeconds(), step.position, 1e-9);
    }
    clock.advance(1.5 + 100 / 48000.0 - clock.nowSeconds());
    audio.pull();  // the end has been mixed, and is heard 256 frames later
    EXPECT_TRUE(audio.music().ended());
    // From 0.5 s the song has 72000 frames left. With 72100 mixed, the heard sample is 71844, so
    // the stream has ended while the position is still short of 2.0.
    EXPECT_DOUBLE_EQ(audio.music().positionSeconds(), 0.5 + (72100 - 256) / 48000.0);
    // Another 480 frames bring the heard sample to 72324, past the last one, and the position
    // holds at the length.
    clock.advance(0.01);
    audio.pull();
    EXPECT_DOUBLE_EQ(audio.music().positionSeconds(), 2.0);
    audio.close();
    std::filesystem::remove_all(dir);
}

TEST_F(MusicStreamTest, VolumeScalesTheMusicAndChangesWithoutAJump) {
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    m_music.setVolume(0.5f);
    EXPECT_EQ(m_music.volume(), 0.5f);
    m_music.play();
    std::vector<float> out = pull(kFrame);
    EXPECT_EQ(out[100], m_song[100] * 0.5f);
    m_music.setVolume(1.0f);
    out = pull(3 * kFrame);
    const int64_t at = kFrame;
    // The gain moves from 0.5 to 1 over about 21 ms, then holds.
    EXPECT_NEAR(out[2] / m_song[at * 2 + 2], 0.5f, 0.01f);
    // Index 2000 is the left sample of frame 1000, about 20.8 ms after the change.
    EXPECT_NEAR(out[2000] / m_song[at * 2 + 2000], 1.0f, 1e-5f);
    for (int f = 1; f < 1200; ++f) {
        // Dividing by the source sample recovers the gain of each frame, which works because the
        // song has no zero samples. A sudden change would show as a step of 0.5, far above the
        // limit of 0.002.
        const float before = out[(f - 1) * 2] / m_song[(at + f - 1) * 2];
        const float now = out[f * 2] / m_song[(at + f) * 2];
        ASSERT_LE(now - before, 0.002f) << f;
    }
    // Volumes above 1 are clamped, and the getter returns the clamped value.
    m_music.setVolume(7.0f);
    EXPECT_EQ(m_music.volume(), 1.0f);
}

TEST_F(MusicStreamTest, MissingOrUndecodableFileLeavesNothingPlaying) {
    std::ofstream(m_dir / "junk.mp3") << "no audio here";
    // A good song is loaded first, so the failed loads must also clear it: its length and position
    // may not remain.
    ASSERT_TRUE(m_music.load((m_dir / "song.wav").string()));
    for (const char* name : {"missing.ogg", "junk.mp3"}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(m_music.load((m_dir / name).string()));
        m_music.play();
        const std::vector<float> out = pull(2 * kFrame);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // One failed load gives one line; the play and the pulls after it must add none.
        EXPECT_EQ(audioLogLines(log), 1) << log;
        EXPECT_FALSE(m_music.isPlaying());
        EXPECT_FALSE(m_music.ended());
        EXPECT_EQ(m_music.lengthSeconds(), 0.0);
        EXPECT_EQ(m_music.positionSeconds(), 0.0);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), static_cast<long>(out.size()));
    }
}

TEST_F(MusicStreamTest, ResampledFileKeepsItsLengthAndEnds) {
    // 44100 frames at 44100 Hz last one second, so the half second from 0.5 is 24000 mixed frames,
    // exactly 30 loop frames.
    ASSERT_TRUE(tonefile::write(m_dir / "cd.flac", song(44100, 44100), 2, 44100,
                                SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    ASSERT_TRUE(m_music.load((m_dir / "cd.flac").string()));
    EXPECT_DOUBLE_EQ(m_music.lengthSeconds(), 1.0);
    m_music.play(0.5);
    pull(30 * kFrame);
    EXPECT_DOUBLE_EQ(m_music.positionSeconds(), 1.0);
    EXPECT_TRUE(m_music.ended());
}

// With a device the decoder runs on its own thread; here the test's thread renders.
TEST(MusicStreamThreaded, DecoderThreadKeepsTheRingFilled) {
    const std::filesystem::path dir = tonefile::makeTempDir();
    const std::vector<float> samples = song(3 * 48000, 48000);
    ASSERT_TRUE(tonefile::write(dir / "long.wav", samples, 2, 48000));
    Mixer mixer;
    MusicStream music(mixer);
    // From here on decoding runs alongside the rendering loop below, so the ring may run dry for a
    // moment.
    music.startDecoderThread();
    ASSERT_TRUE(music.load((dir / "long.wav").string()));
    music.play();
    std::vector<float> played;
    std::vector<float> buffer(256);
    // The time limit keeps the loop from hanging if the end is never reached; the assertion after
    // it then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!music.ended() && std::chrono::steady_clock::now() < deadline) {
        mixer.render(buffer.data(), 128);
        for (int f = 0; f < 128; ++f) {
            // An underrun plays silence; the song itself is never silent.
            if (buffer[f * 2] != 0.0f || buffer[f * 2 + 1] != 0.0f) {
                // Leaving out the silent frames removes any underruns, so what remains must match
                // the song exactly, with nothing lost, repeated or out of order.
                played.insert(played.end(), buffer.begin() + f * 2, buffer.begin() + f * 2 + 2);
            }
        }
        std::this_thread::yield();
    }
    ASSERT_TRUE(music.ended());
    EXPECT_EQ(played, samples);
    EXPECT_DOUBLE_EQ(music.positionSeconds(), 3.0);
    // The stream is shut down before the folder holding its file is removed.
    music.shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
