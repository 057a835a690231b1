/*
 * Tests AudioEngine through its public calls, mostly headless, where time moves only when a test
 * calls pull() and the result can be checked sample by sample. Plays are posted first, a pull then
 * mixes them, and the outcome is read from three places: the returned start sample, the start log
 * and the captured WAV file. A fixture supplies a temporary directory with two known sounds, a
 * virtual clock and a closed engine, which a test opens in the way it needs. The last two tests
 * open an SDL output instead, where rendering goes on in real time, so they poll for results
 * rather than pull.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/DenormalGuard.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/runtime/backends/SdlAudioOutput.h"
#include "tests/engine/audio/AudioLogLines.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

// One pull's worth of frames: a sixtieth of a second at 48000 samples a second.
constexpr int kFrame = 800;
// The live delay of a headless engine with the default buffer.
constexpr int64_t kLive = 128 + AudioEngine::kLiveMarginFrames;

// Reads in binary mode so the comparison covers the header as well as the samples. A file that
// cannot be opened gives an empty string, not an error.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits in real time for a device thread; gives up after a few seconds.
template <typename Done>
bool waitFor(Done done) {
    // A steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline, so one that already holds returns true without
    // sleeping. It may be called many times and must tolerate that.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Member order matters here: the directory and the virtual clock are declared before the engine,
// so they exist before it and are destroyed after it. openOnClock() hands the engine a pointer to
// that clock.
class HeadlessAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // Half a second at a constant 0.4, so any captured sample of it shows the gain directly
        // and it rings across many pulls.
        ASSERT_TRUE(
            tonefile::write(m_dir / "level.wav", tonefile::constant(24000, 0.4f), 1, 48000));
        // Ten milliseconds, shorter than one pull, so it has a clear start and end in the capture.
        ASSERT_TRUE(tonefile::write(m_dir / "tick.wav", tonefile::sine(480, 2000.0, 48000, 0.3f), 1,
                                    48000));
        m_audio.setPathResolver(
            [this](const std::string& name) { return (m_dir / name).string(); });
    }
    void TearDown() override {
        // Closing comes before the directory is removed, since the engine may still have its
        // capture file open there.
        m_audio.close();
        std::filesystem::remove_all(m_dir);
    }
    void openHeadless(const std::string& capture = "capture.wav") {
        AudioOptions options;
        options.headless = true;
        // An empty name leaves the capture path unset, for tests that read nothing back.
        if (!capture.empty()) options.capturePath = (m_dir / capture).string();
        ASSERT_TRUE(m_audio.open(options));
    }
    // Headless on the virtual clock, as the frame loop runs it.
    void openOnClock() {
        AudioOptions options;
        options.headless = true;
        options.clock = &m_clock;
        options.capturePath = (m_dir / "capture.wav").string();
        ASSERT_TRUE(m_audio.open(options));
    }
    std::vector<float> capture() { return tonefile::read(m_dir / "capture.wav"); }
    // Pulls in whole steps of kFrame, so a count that is not a multiple is rounded up, and returns
    // only what these pulls added. It needs an engine opened with the default capture name, and it
    // reads the file while the engine still has it open.
    std::vector<float> pullFrames(int frames) {
        std::vector<float> out;
        // Taken before pulling, as the clock then marks where the new audio begins. The capture is
        // interleaved stereo, so frame `from` sits at index from * 2.
        const int64_t from = m_audio.sampleClock();
        for (int done = 0; done < frames; done += kFrame) m_audio.pull(kFrame);
        std::vector<float> all = tonefile::read(m_dir / "capture.wav");
        return std::vector<float>(all.begin() + from * 2, all.end());
    }

    std::filesystem::path m_dir = tonefile::makeTempDir();
    VirtualClock m_clock;
    AudioEngine m_audio;
};

TEST_F(HeadlessAudio, GainIsFixedWhenAHitStartsWhateverTheVolumeDoesLater) {
    openHeadless();
    m_audio.setEffectsVolume(1.0f);
    ASSERT_EQ(m_audio.playEffect("level.wav"), kLive);
    // Index 700 is the first channel of frame 350, by which time the hit has started.
    EXPECT_EQ(pullFrames(kFrame)[700], 0.4f);
    m_audio.setEffectsVolume(0.25f);
    EXPECT_EQ(m_audio.getEffectsVolume(), 0.25f);
    EXPECT_EQ(pullFrames(kFrame)[700], 0.4f);  // the ringing hit keeps its gain
    // Two pulls have passed, so the clock stands at 1600 and the live delay is added to that.
    EXPECT_EQ(m_audio.playEffect("level.wav"), 2 * kFrame + kLive);
    // The first hit still sounds at 0.4 and the second adds 0.4 * 0.25 = 0.1, giving 0.5.
    EXPECT_FLOAT_EQ(pullFrames(kFrame)[700], 0.4f + 0.1f);
    m_audio.setEffectsVolume(0.8f);
    // The play's own gain multiplies the volume: 0.8 * 0.5 = 0.4, checked in the log below.
    EXPECT_EQ(m_audio.playEffect("tick.wav", false, 1.0f, 0.0f, 0.5f), 3 * kFrame + kLive);
    // The samples are not needed, but the third hit enters the start log only once it has been
    // mixed.
    pullFrames(kFrame);

    const std::vector<StartedVoice> log = m_audio.takeStartLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].sound, "level.wav");
    EXPECT_EQ(log[0].gain, 1.0f);
    EXPECT_EQ(log[0].sampleTime, kLive);
    EXPECT_EQ(log[1].gain, 0.25f);
    EXPECT_EQ(log[1].sampleTime, 2 * kFrame + kLive);
    EXPECT_EQ(log[2].sound, "tick.wav");
    EXPECT_FLOAT_EQ(log[2].gain, 0.4f);
    EXPECT_EQ(log[2].sampleTime, 3 * kFrame + kLive);
    // Taking the log also empties it.
    EXPECT_TRUE(m_audio.takeStartLog().empty());
}

TEST_F(HeadlessAudio, ScheduledPlaysLandOnTheirExactSamplesInTheCapture) {
    openHeadless();
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    // These cover different positions in the 800-frame buffers: 12800 is the first sample of one,
    // while the tick at 1234 runs across the boundary at 1600. The tick at 5000 ends with sample
    // 5479, so the next, at 5481, leaves exactly one silent sample between them.
    const std::vector<int64_t> times = {1234, 5000, 5001 + 480, 9999, 12800};
    for (int64_t time : times) m_audio.playEffectAt("tick.wav", time);
    for (int frame = 0; frame < 20; ++frame) m_audio.pull(kFrame);
    // Closed before reading, so the file is finished; the start log can still be taken afterwards.
    m_audio.close();

    const std::vector<float> captured = tonefile::read(m_dir / "capture.wav");
    const std::vector<float> tick = tonefile::sine(480, 2000.0, 48000, 0.3f);
    ASSERT_EQ(captured.size(), 20u * kFrame * 2);
    for (int64_t time : times) {
        SCOPED_TRACE(time);
        // Silence just before the hit shows that it did not start early.
        EXPECT_EQ(captured[(time - 1) * 2], 0.0f);
        // Exact equality holds because the ticks never overlap, play at full gain and are captured
        // as floats.
        for (int64_t f = 0; f < 480; ++f) ASSERT_EQ(captured[(time + f) * 2], tick[f]) << f;
    }
    const std::vector<StartedVoice> log = m_audio.takeStartLog();
    ASSERT_EQ(log.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(log[i].sampleTime, times[i]);
}

TEST_F(HeadlessAudio, CaptureIsTheSameByteForByteOnEveryRunAndValidAfterEachPull) {
    ASSERT_TRUE(tonefile::write(m_dir / "song.flac", tonefile::sine(30000, 220.0, 44100, 0.3f, 2),
                                2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    // Both runs use the same engine, closed and opened again, so the second also shows that
    // nothing left over from the first changes the output.
    const auto run = [&](const std::string& capture) {
        openHeadless(capture);
        m_audio.music().load((m_dir / "song.flac").string());
        m_audio.music().setVolume(0.7f);
        m_audio.music().play(0.1);
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 7 == 0) m_audio.playEffect("tick.wav", false, 1.3f, -0.4f);
            // Twenty pulls have put the clock at 16000, so this lands on sample 17111, inside a
            // buffer rather than at its start.
            if (frame == 20) m_audio.playEffectAt("level.wav", m_audio.sampleClock() + 1111);
            if (frame == 40) m_audio.music().play(0.3);
            m_audio.pull(kFrame);
            // libsndfile expects a zeroed info structure when it opens a file for reading.
            SF_INFO info{};
            SNDFILE* file = sf_open((m_dir / capture).c_str(), SFM_READ, &info);
            EXPECT_TRUE(file);
            if (file) sf_close(file);
            // The capture is still being written, so its header must already count the frames of
            // the latest pull.
            EXPECT_EQ(info.frames, (frame + 1) * kFrame);
        }
        m_audio.close();
        return readBytes(m_dir / capture);
    };
    const std::string first = run("first.wav");
    const std::string second = run("second.wav");
    // A 58-byte header, then 8 bytes a frame for two 32-bit floats: 58 + 384000 bytes.
    EXPECT_EQ(first.size(), 58u + 60u * kFrame * 8);
    // Compared as a bool so that a mismatch does not print both files.
    EXPECT_TRUE(first == second);
}

TEST_F(HeadlessAudio, UnloadedSoundIsLoadedAtItsFirstPlayAndAMissingOneIsLoggedOnce) {
    openHeadless();
    EXPECT_EQ(m_audio.playEffect("tick.wav"), kLive);  // never preloaded
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m_audio.playEffect("missing.ogg"), AudioEngine::kNotPlayed);
    EXPECT_EQ(m_audio.playEffect("missing.ogg"), AudioEngine::kNotPlayed);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Two failed plays give one line, as the failure is remembered between plays.
    EXPECT_EQ(audioLogLines(log), 1) << log;
    EXPECT_NE(log.find("missing.ogg"), std::string::npos);
    // The hit must be mixed before it appears in the start log.
    m_audio.pull(kFrame);
    const std::vector<StartedVoice> started = m_audio.takeStartLog();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].sound, "tick.wav");
    EXPECT_FALSE(m_audio.preloadEffect("missing.ogg"));  // preloading tries again
}

// Sounds decoded ahead on worker threads play exactly as sounds decoded on demand; a missing one
// fails the same way, logged once; an engine that goes while decodes run waits for them.
TEST_F(HeadlessAudio, PrefetchedSoundsPlayLikeSoundsLoadedOnDemand) {
    ::testing::internal::CaptureStderr();
    // Called while the engine is closed, with one name listed twice, which must do no harm.
    m_audio.prefetchEffects({"level.wav", "tick.wav", "missing.ogg", "level.wav"});
    EXPECT_TRUE(m_audio.preloadEffect("tick.wav"));
    EXPECT_FALSE(m_audio.preloadEffect("missing.ogg"));
    // The capture ends after the preload of the missing sound has returned, so a failure reported
    // by either the prefetch or the preload is counted.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(audioLogLines(log), 1) << log;
    openHeadless();
    m_audio.setEffectsVolume(1.0f);
    ASSERT_EQ(m_audio.playEffect("level.wav"), kLive);  // taken from the prefetch at its play
    ASSERT_EQ(m_audio.playEffect("tick.wav", false, 1.0f, 0.0f, 1.0f), kLive);
    const std::vector<float> prefetched = pullFrames(kFrame);

    // A second engine with its own capture file, since the first still has capture.wav open. It
    // makes the same plays without a prefetch.
    AudioEngine onDemand;
    onDemand.setPathResolver([this](const std::string& name) { return (m_dir / name).string(); });
    AudioOptions options;
    options.headless = true;
    options.capturePath = (m_dir / "on-demand.wav").string();
    ASSERT_TRUE(onDemand.open(options));
    onDemand.setEffectsVolume(1.0f);
    ASSERT_EQ(onDemand.playEffect("level.wav"), kLive);
    ASSERT_EQ(onDemand.playEffect("tick.wav", false, 1.0f, 0.0f, 1.0f), kLive);
    onDemand.pull(kFrame);
    onDemand.close();
    const std::vector<float> loaded = tonefile::read(m_dir / "on-demand.wav");
    ASSERT_EQ(prefetched.size(), loaded.size());
    EXPECT_EQ(prefetched, loaded);
    // Both hits start on the same sample, so the peaks reach about 0.4 + 0.3 = 0.7. Either sound
    // alone stays below 0.6, so this proves that both were heard.
    EXPECT_GT(*std::max_element(prefetched.begin(), prefetched.end()), 0.6f)
        << "the tick's peaks over the level";

    // Going with decodes under way.
    auto leaving = std::make_unique<AudioEngine>();
    leaving->setPathResolver([this](const std::string& name) { return (m_dir / name).string(); });
    leaving->prefetchEffects({"level.wav", "tick.wav"});
    leaving.reset();
}

TEST_F(HeadlessAudio, PullAndPlayNeedAnOpenEngine) {
    // The counter may already be above zero from earlier tests, so the checks compare against this
    // starting value.
    const int asserts = assertCount();
    m_audio.pull(kFrame);
    EXPECT_EQ(m_audio.playEffect("tick.wav"), AudioEngine::kNotPlayed);
    // One assert from the pull and one from the play; both return normally and the play reports
    // kNotPlayed.
    EXPECT_EQ(assertCount(), asserts + 2);
    EXPECT_TRUE(m_audio.preloadEffect("tick.wav"));  // loading works while closed
    openHeadless("");
    m_audio.pull(kFrame);
    // Zero frames is a valid request: it raises no assert and leaves the clock where it was.
    m_audio.pull(0);
    EXPECT_EQ(assertCount(), asserts + 2);
    EXPECT_EQ(m_audio.sampleClock(), kFrame);
    m_audio.pull();  // pulling to a clock needs one
    EXPECT_EQ(assertCount(), asserts + 3);
    EXPECT_EQ(m_audio.sampleClock(), kFrame);
}

TEST_F(HeadlessAudio, BufferSizeIsKeptWithinItsRangeAndSetsTheLiveDelay) {
    struct Case {
        int asked, used;
    };
    // 8 is raised to the lower bound of 32 and 100000 is cut to the upper bound of 4096; values
    // within the range, bounds included, are kept.
    for (const Case& c : {Case{128, 128}, Case{8, 32}, Case{4096, 4096}, Case{100000, 4096}}) {
        AudioOptions options;
        options.headless = true;
        options.bufferFrames = c.asked;
        m_audio.open(options);
        EXPECT_EQ(m_audio.bufferFrames(), c.used) << c.asked;
        EXPECT_EQ(m_audio.liveLatencyFrames(), c.used + AudioEngine::kLiveMarginFrames);
        m_audio.close();
    }
}

// The frame loop advances the virtual clock by its frame interval and pulls; whole samples
// are counted from the clock, so no frame rate drifts from 48000 samples a second.
TEST_F(HeadlessAudio, PullOnTheClockAddsUpToExactSecondsAtAnyFrameRate) {
    struct Case {
        double frameSeconds;
        int frames;
        int64_t samples;
    };
    // The shares per pull are 960, 333.33, 800 and about 800.8 samples. Where the share is not
    // whole, pulls must vary, as with 333 and 334 at 144 frames a second. The last case covers 100
    // seconds, long enough for a small rounding error per frame to show.
    const Case cases[] = {{1.0 / 50, 50 * 3, 3 * 48000},
                          {1.0 / 144, 144 * 5, 5 * 48000},
                          {1.0 / 60, 60 * 2, 2 * 48000},
                          {1.0 / 59.94, 5994, 4800000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        // The virtual clock is not rewound between cases, so the sample clock has to start from
        // zero at each open.
        openOnClock();
        const double share = c.frameSeconds * 48000;
        int64_t before = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            m_clock.advance(c.frameSeconds);
            m_audio.pull();
            const int64_t pulled = m_audio.sampleClock() - before;
            before = m_audio.sampleClock();
            // Every single pull stays within one sample of its share, so an error cannot build up
            // and be made good in one late jump.
            ASSERT_LT(std::fabs(static_cast<double>(pulled) - share), 1.0) << frame;
        }
        EXPECT_EQ(m_audio.sampleClock(), c.samples);
        m_audio.close();
    }
}

// Live hits on the virtual clock: the hit's time on the clock plus the live delay, exactly,
// wherever the call falls between pulls.
TEST_F(HeadlessAudio, LiveHitsSoundAFixedDelayAfterTheirClockTime) {
    m_clock.advance(0.25);  // the engine counts from its open
    openOnClock();
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    const double frame = 1.0 / 144;
    std::vector<int64_t> expected;
    std::vector<int64_t> returned;
    for (int step = 0; step < 144; ++step) {
        if (step % 17 == 3) {
            // The play comes before this step's advance, so the clock reads step * frame since the
            // open. At step 20 that is 6666.67 samples, rounded to 6667, plus the live delay.
            expected.push_back(std::llround(step * frame * 48000) + kLive);
            returned.push_back(m_audio.playEffect("tick.wav"));
        }
        m_clock.advance(frame);
        m_audio.pull();
    }
    EXPECT_EQ(returned, expected);
    const std::vector<StartedVoice> log = m_audio.takeStartLog();
    ASSERT_EQ(log.size(), expected.size());
    const std::vector<float> captured = capture();
    const std::vector<float> tick = tonefile::sine(480, 2000.0, 48000, 0.3f);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(log[i].sampleTime, expected[i]);
        // Hits are 17 steps, or about 5667 samples, apart, so the 480-sample tick before has long
        // ended and this sample is silent.
        EXPECT_EQ(captured[(expected[i] - 1) * 2], 0.0f);
        EXPECT_EQ(captured[expected[i] * 2], tick[0]);
        EXPECT_EQ(captured[(expected[i] + 100) * 2], tick[100]);
    }
    EXPECT_EQ(m_audio.lateStarts(), 0);
}

TEST_F(HeadlessAudio, PlayWhoseSampleHasPassedStartsAtOnceAndIsCounted) {
    openHeadless();
    for (int i = 0; i < 3; ++i) m_audio.pull(kFrame);
    // The clock stands at 2400, so sample 1000 is gone and the hit is moved to 2400; the returned
    // value is the moved one. The next play, at 2410, is still ahead and keeps its sample.
    EXPECT_EQ(m_audio.playEffectAt("tick.wav", 1000), 3 * kFrame);  // the next buffer
    EXPECT_EQ(m_audio.playEffectAt("tick.wav", 3 * kFrame + 10), 3 * kFrame + 10);
    m_audio.pull(kFrame);
    EXPECT_EQ(m_audio.lateStarts(), 1);
    const std::vector<StartedVoice> log = m_audio.takeStartLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].sampleTime, 3 * kFrame);
    EXPECT_EQ(log[1].sampleTime, 3 * kFrame + 10);
}

// A replay's hits wait in a group; cancelling it silences every one that has not sounded and
// leaves other plays alone.
TEST_F(HeadlessAudio, CancelledGroupNeverSoundsItsWaitingHits) {
    openHeadless();
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    const uint32_t replay = m_audio.newGroup();
    const uint32_t other = m_audio.newGroup();
    EXPECT_NE(replay, 0u);
    EXPECT_NE(replay, other);
    AudioEngine::EffectOptions inReplay;
    inReplay.group = replay;
    AudioEngine::EffectOptions inOther;
    inOther.group = other;
    // The pull below reaches sample 800, so the hit at 100 has started by the cancel while those
    // at 2000, 2500 and 4000 still wait.
    for (int64_t at : {100, 2000, 2500, 4000}) m_audio.playEffectAt("tick.wav", at, inReplay);
    m_audio.playEffectAt("tick.wav", 3000, inOther);
    m_audio.playEffectAt("tick.wav", 3500);
    m_audio.pull(kFrame);  // the first replay hit has sounded
    m_audio.cancelGroup(replay);
    m_audio.pull(6 * kFrame);

    const std::vector<float> captured = capture();
    const std::vector<float> tick = tonefile::sine(480, 2000.0, 48000, 0.3f);
    EXPECT_EQ(captured[100 * 2], tick[0]);
    EXPECT_EQ(captured[(100 + 479) * 2], tick[479]);  // already sounding: plays to its end
    // The first tick ends at 100 + 480 = 580. The range up to 3000 includes the cancelled hits at
    // 2000 and 2500.
    for (int64_t f = 580; f < 3000; ++f) ASSERT_EQ(captured[f * 2], 0.0f) << f;
    EXPECT_EQ(captured[3000 * 2], tick[0]);
    EXPECT_EQ(captured[3500 * 2], tick[0]);  // the other group's tick ended at 3480
    // The last tick ends at 3500 + 480 = 3980, and the cancelled hit at 4000 would fall in this
    // range.
    for (int64_t f = 3980; f < 6 * kFrame; ++f) ASSERT_EQ(captured[f * 2], 0.0f) << f;
    std::vector<int64_t> started;
    for (const StartedVoice& v : m_audio.takeStartLog()) started.push_back(v.sampleTime);
    EXPECT_EQ(started, (std::vector<int64_t>{100, 3000, 3500}));
}

// With a device's queue, a hit can be mixed before it is heard: a cancel also fades out the
// group's voices that had started but were not heard yet, and leaves the ones already heard.
TEST_F(HeadlessAudio, CancelFadesTheGroupsVoicesNotYetHeard) {
    AudioOptions options;
    options.headless = true;
    // Treats the last 256 mixed frames as not yet heard. After one pull the heard position is 800
    // - 256 = 544, which lies between the two hits at 400 and 700.
    options.queuedFrames = 256;
    options.capturePath = (m_dir / "capture.wav").string();
    ASSERT_TRUE(m_audio.open(options));
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    const uint32_t replay = m_audio.newGroup();
    AudioEngine::EffectOptions inReplay;
    inReplay.group = replay;
    m_audio.playEffectAt("tick.wav", 400, inReplay);  // heard by the cancel
    m_audio.playEffectAt("tick.wav", 700, inReplay);  // mixed, still in the device's queue
    m_audio.pull(kFrame);
    EXPECT_EQ(m_audio.heardSample(), kFrame - 256);
    m_audio.cancelGroup(replay);
    m_audio.pull(kFrame);

    const std::vector<float> captured = capture();
    const std::vector<float> tick = tonefile::sine(480, 2000.0, 48000, 0.3f);
    for (int64_t f = 400; f < 700; ++f) ASSERT_EQ(captured[f * 2], tick[f - 400]) << f;
    EXPECT_GT(std::fabs(captured[(kFrame + 8) * 2]), 0.0f);  // fading, not cut
    // Once the fade is over only the hit at 400 remains, and it runs undisturbed to 400 + 480 =
    // 880. Uncancelled, the hit at 700 would have sounded until 1180.
    for (int64_t f = kFrame + Mixer::kFadeFrames; f < 2 * kFrame; ++f) {
        ASSERT_EQ(captured[f * 2], f < 880 ? tick[f - 400] : 0.0f) << f;
    }
}

TEST_F(HeadlessAudio, StartLogKeepsTheNewestEntriesUntilTaken) {
    openHeadless("");
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    constexpr int kBatches = 10, kPerBatch = 500;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            // The gain carries the play's running number, from 0 to 4999, so the log shows which
            // entries survived. Dividing by a power of two keeps these values exact.
            m_audio.playEffect("tick.wav", false, 1.0f, 0.0f, (batch * kPerBatch + i) / 8192.0f);
        }
        m_audio.pull(kFrame);
    }
    const std::vector<StartedVoice> log = m_audio.takeStartLog();
    constexpr int kTotal = kBatches * kPerBatch;
    ASSERT_EQ(log.size(), AudioEngine::kStartLogCapacity);
    EXPECT_EQ(m_audio.startLogDropped(), kTotal - static_cast<int64_t>(log.size()));
    EXPECT_FLOAT_EQ(log.back().gain, (kTotal - 1) / 8192.0f);
    // The oldest entry kept has the number 5000 minus the log's size, so the dropped ones are the
    // earliest.
    EXPECT_FLOAT_EQ(log.front().gain, (kTotal - static_cast<int>(log.size())) / 8192.0f);
    // Logging goes on after a take that followed an overflow.
    m_audio.playEffect("tick.wav");
    m_audio.pull(kFrame);
    EXPECT_EQ(m_audio.takeStartLog().size(), 1u);
}

// A decaying sound's samples shrink into denormals; mixed, they become zero, and the caller's
// floating-point mode is left as it was.
TEST_F(HeadlessAudio, DenormalsAreFlushedWhileMixingOnly) {
    ASSERT_TRUE(tonefile::write(m_dir / "faint.wav", tonefile::constant(480, 1e-20f), 1, 48000));
    struct Seen {
        // Starts true and is combined by "and", so a single buffer mixed without flushing turns it
        // false for good; the other flag works the opposite way.
        bool flushing = true;
        bool anyNonZero = false;
    } seen;
    m_audio.setOutputTap(
        [](void* user, const float* frames, int frameCount, int64_t) {
            auto* s = static_cast<Seen*>(user);
            s->flushing = s->flushing && DenormalGuard::flushing();
            for (int i = 0; i < frameCount * 2; ++i) s->anyNonZero |= frames[i] != 0.0f;
        },
        &seen);
    openHeadless("");
    EXPECT_FALSE(DenormalGuard::flushing());
    // Volatile makes the multiplication happen at run time, under the thread's current
    // floating-point mode, instead of being folded by the compiler. The product, 1e-40, is below
    // the smallest normal float, about 1.2e-38, but still representable as a denormal.
    volatile float sample = 1e-20f, gain = 1e-20f;
    ASSERT_NE(sample * gain, 0.0f);  // without flushing, the product is a denormal
    m_audio.playEffect("faint.wav", false, 1.0f, 0.0f, gain);
    m_audio.pull(kFrame);
    // Shows that the voice really was mixed, so the zeros come from flushing and not from a play
    // that never started.
    ASSERT_EQ(m_audio.takeStartLog().size(), 1u);
    EXPECT_TRUE(seen.flushing);
    EXPECT_FALSE(seen.anyNonZero);
    EXPECT_FALSE(DenormalGuard::flushing());
    EXPECT_NE(sample * gain, 0.0f);
}

// The SDL device path, with SDL's dummy driver as the tests run it.
TEST_F(HeadlessAudio, DeviceRendersAndPlaysThroughSdl) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // as CTest runs it, unless told otherwise
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(m_audio.open(openSoundOutput(AudioEngine::kSampleRate, 128)));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("real-time priority"), std::string::npos) << log;  // granted or not
    EXPECT_EQ(audioLogLines(log), 1) << log;
    EXPECT_FALSE(m_audio.isHeadless());
    // One buffer and the margin measured on the device, never less than its guard.
    EXPECT_EQ(m_audio.liveLatencyFrames(), 128 + m_audio.liveMarginFrames());
    EXPECT_GE(m_audio.liveMarginFrames(), LiveMarginEstimator::kGuardFrames);
    // The output renders on its own, so the test waits for the first buffer instead of pulling.
    EXPECT_TRUE(waitFor([&] { return m_audio.sampleClock() > 0; }));
    const int64_t hit = m_audio.playEffect("tick.wav");
    // The clock can move on between the play and this reading, so the bound allows for two
    // buffers.
    EXPECT_GE(hit, m_audio.sampleClock() - 2 * 128);
    std::vector<StartedVoice> started;
    EXPECT_TRUE(waitFor([&] {
        // Each take empties the log, so the result is kept outside the lambda; polling stops at
        // the first take that is not empty.
        started = m_audio.takeStartLog();
        return !started.empty();
    }));
    ASSERT_EQ(started.size(), 1u);
    // On its sample, unless the device thread was held up past it.
    EXPECT_TRUE(started[0].sampleTime == hit || m_audio.lateStarts() == 1) << hit;
    m_audio.close();
    EXPECT_FALSE(m_audio.isOpen());
}

TEST_F(HeadlessAudio, DeviceThatCannotOpenLeavesTheEngineRunningSilently) {
    const char* previous = getenv("SDL_AUDIODRIVER");
    // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    const bool opened = m_audio.open(openSoundOutput(AudioEngine::kSampleRate, 128));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Restored before any check, so a failure below cannot leave the false driver name set for
    // later tests. A variable that was unset is removed again rather than set to an empty string.
    if (previous) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_TRUE(opened);  // the stand-in opens
    EXPECT_EQ(audioLogLines(log), 1) << log;
    EXPECT_NE(log.find("without sound"), std::string::npos) << log;
    EXPECT_TRUE(m_audio.isOpen());
    // Sounds, music and the clock still run, only silently.
    ASSERT_TRUE(tonefile::write(m_dir / "song.wav", tonefile::constant(48000, 0.2f, 2), 2, 48000));
    ASSERT_TRUE(m_audio.music().load((m_dir / "song.wav").string()));
    m_audio.music().play();
    m_audio.playEffect("tick.wav");
    // No pull is made here: a logged start shows that something is still driving the engine in
    // real time.
    EXPECT_TRUE(waitFor([&] { return !m_audio.takeStartLog().empty(); }));
    EXPECT_TRUE(waitFor([&] { return m_audio.music().positionSeconds() > 0.0; }));
}

}  // namespace
}  // namespace engine
