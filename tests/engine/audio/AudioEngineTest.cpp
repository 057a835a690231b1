#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "tests/engine/audio/AudioLogLines.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

constexpr int kFrame = 800;

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits in real time for a device thread; gives up after a few seconds.
template <typename Done>
bool waitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class HeadlessAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            tonefile::write(m_dir / "level.wav", tonefile::constant(24000, 0.4f), 1, 48000));
        ASSERT_TRUE(tonefile::write(m_dir / "tick.wav", tonefile::sine(480, 2000.0, 48000, 0.3f), 1,
                                    48000));
        m_audio.setPathResolver(
            [this](const std::string& name) { return (m_dir / name).string(); });
    }
    void TearDown() override {
        m_audio.close();
        std::filesystem::remove_all(m_dir);
    }
    void openHeadless(const std::string& capture = "capture.wav") {
        AudioOptions options;
        options.headless = true;
        if (!capture.empty()) options.capturePath = (m_dir / capture).string();
        ASSERT_TRUE(m_audio.open(options));
    }
    std::vector<float> pullFrames(int frames) {
        std::vector<float> out;
        const int64_t from = m_audio.sampleClock();
        for (int done = 0; done < frames; done += kFrame) m_audio.pull(kFrame);
        std::vector<float> all = tonefile::read(m_dir / "capture.wav");
        return std::vector<float>(all.begin() + from * 2, all.end());
    }

    std::filesystem::path m_dir = tonefile::makeTempDir();
    AudioEngine m_audio;
};

TEST_F(HeadlessAudio, GainIsFixedWhenAHitStartsWhateverTheVolumeDoesLater) {
    openHeadless();
    m_audio.setEffectsVolume(1.0f);
    ASSERT_NE(m_audio.playEffect("level.wav"), 0u);
    EXPECT_EQ(pullFrames(kFrame)[700], 0.4f);
    m_audio.setEffectsVolume(0.25f);
    EXPECT_EQ(m_audio.getEffectsVolume(), 0.25f);
    EXPECT_EQ(pullFrames(kFrame)[700], 0.4f);  // the ringing hit keeps its gain
    m_audio.playEffect("level.wav");
    EXPECT_FLOAT_EQ(pullFrames(kFrame)[700], 0.4f + 0.1f);
    m_audio.setEffectsVolume(0.8f);
    m_audio.playEffect("tick.wav", false, 1.0f, 0.0f, 0.5f);
    pullFrames(kFrame);

    const std::vector<StartedVoice>& log = m_audio.startLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].sound, "level.wav");
    EXPECT_EQ(log[0].gain, 1.0f);
    EXPECT_EQ(log[0].sampleTime, 0);
    EXPECT_EQ(log[1].gain, 0.25f);
    EXPECT_EQ(log[1].sampleTime, 2 * kFrame);
    EXPECT_EQ(log[2].sound, "tick.wav");
    EXPECT_FLOAT_EQ(log[2].gain, 0.4f);
    EXPECT_EQ(log[2].sampleTime, 3 * kFrame);
}

TEST_F(HeadlessAudio, ScheduledPlaysLandOnTheirExactSamplesInTheCapture) {
    openHeadless();
    ASSERT_TRUE(m_audio.preloadEffect("tick.wav"));
    const std::vector<int64_t> times = {1234, 5000, 5001 + 480, 9999, 12800};
    for (int64_t time : times) m_audio.playEffectAt("tick.wav", time);
    for (int frame = 0; frame < 20; ++frame) m_audio.pull(kFrame);
    m_audio.close();

    const std::vector<float> captured = tonefile::read(m_dir / "capture.wav");
    const std::vector<float> tick = tonefile::sine(480, 2000.0, 48000, 0.3f);
    ASSERT_EQ(captured.size(), 20u * kFrame * 2);
    for (int64_t time : times) {
        SCOPED_TRACE(time);
        EXPECT_EQ(captured[(time - 1) * 2], 0.0f);
        for (int64_t f = 0; f < 480; ++f) ASSERT_EQ(captured[(time + f) * 2], tick[f]) << f;
    }
    const std::vector<StartedVoice>& log = m_audio.startLog();
    ASSERT_EQ(log.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(log[i].sampleTime, times[i]);
}

TEST_F(HeadlessAudio, CaptureIsTheSameByteForByteOnEveryRunAndValidAfterEachPull) {
    ASSERT_TRUE(tonefile::write(m_dir / "song.flac", tonefile::sine(30000, 220.0, 44100, 0.3f, 2),
                                2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const auto run = [&](const std::string& capture) {
        openHeadless(capture);
        m_audio.music().load((m_dir / "song.flac").string());
        m_audio.music().setVolume(0.7f);
        m_audio.music().play(0.1);
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 7 == 0) m_audio.playEffect("tick.wav", false, 1.3f, -0.4f);
            if (frame == 20) m_audio.playEffectAt("level.wav", m_audio.sampleClock() + 1111);
            if (frame == 40) m_audio.music().play(0.3);
            m_audio.pull(kFrame);
            SF_INFO info{};
            SNDFILE* file = sf_open((m_dir / capture).c_str(), SFM_READ, &info);
            EXPECT_TRUE(file);
            if (file) sf_close(file);
            EXPECT_EQ(info.frames, (frame + 1) * kFrame);
        }
        m_audio.close();
        return readBytes(m_dir / capture);
    };
    const std::string first = run("first.wav");
    const std::string second = run("second.wav");
    EXPECT_EQ(first.size(), 58u + 60u * kFrame * 8);
    EXPECT_TRUE(first == second);
}

TEST_F(HeadlessAudio, UnloadedSoundIsLoadedAtItsFirstPlayAndAMissingOneIsLoggedOnce) {
    openHeadless();
    EXPECT_NE(m_audio.playEffect("tick.wav"), 0u);  // never preloaded
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m_audio.playEffect("missing.ogg"), 0u);
    EXPECT_EQ(m_audio.playEffect("missing.ogg"), 0u);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(audioLogLines(log), 1) << log;
    EXPECT_NE(log.find("missing.ogg"), std::string::npos);
    m_audio.pull(kFrame);
    ASSERT_EQ(m_audio.startLog().size(), 1u);
    EXPECT_EQ(m_audio.startLog()[0].sound, "tick.wav");
    EXPECT_FALSE(m_audio.preloadEffect("missing.ogg"));  // preloading tries again
}

TEST_F(HeadlessAudio, PullAndPlayNeedAnOpenEngine) {
    const int asserts = assertCount();
    m_audio.pull(kFrame);
    EXPECT_EQ(m_audio.playEffect("tick.wav"), 0u);
    EXPECT_EQ(assertCount(), asserts + 2);
    EXPECT_TRUE(m_audio.preloadEffect("tick.wav"));  // loading works while closed
    openHeadless("");
    m_audio.pull(kFrame);
    m_audio.pull(0);
    EXPECT_EQ(assertCount(), asserts + 2);
    EXPECT_EQ(m_audio.sampleClock(), kFrame);
}

TEST_F(HeadlessAudio, BufferSizeIsKeptWithinItsRange) {
    struct Case {
        int asked, used;
    };
    for (const Case& c : {Case{128, 128}, Case{8, 32}, Case{4096, 4096}, Case{100000, 4096}}) {
        AudioOptions options;
        options.headless = true;
        options.bufferFrames = c.asked;
        m_audio.open(options);
        EXPECT_EQ(m_audio.bufferFrames(), c.used) << c.asked;
        m_audio.close();
    }
}

// The SDL device path, with SDL's dummy driver as the tests run it.
TEST_F(HeadlessAudio, DeviceRendersAndPlaysThroughSdl) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // as CTest runs it, unless told otherwise
    ASSERT_TRUE(m_audio.open(AudioOptions{}));
    EXPECT_FALSE(m_audio.isHeadless());
    EXPECT_TRUE(waitFor([&] { return m_audio.sampleClock() > 0; }));
    m_audio.playEffect("tick.wav");
    EXPECT_TRUE(waitFor([&] { return !m_audio.startLog().empty(); }));
    m_audio.close();
    EXPECT_FALSE(m_audio.isOpen());
}

TEST_F(HeadlessAudio, DeviceThatCannotOpenLeavesTheEngineRunningSilently) {
    const char* previous = getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    const bool opened = m_audio.open(AudioOptions{});
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (previous) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(audioLogLines(log), 1) << log;
    EXPECT_TRUE(m_audio.isOpen());
    // Sounds, music and the clock still run, only silently.
    ASSERT_TRUE(tonefile::write(m_dir / "song.wav", tonefile::constant(48000, 0.2f, 2), 2, 48000));
    ASSERT_TRUE(m_audio.music().load((m_dir / "song.wav").string()));
    m_audio.music().play();
    m_audio.playEffect("tick.wav");
    EXPECT_TRUE(waitFor([&] { return !m_audio.startLog().empty(); }));
    EXPECT_TRUE(waitFor([&] { return m_audio.music().positionSeconds() > 0.0; }));
}

}  // namespace
}  // namespace engine
