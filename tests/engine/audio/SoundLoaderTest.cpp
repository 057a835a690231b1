/*
 * Checks decoding of sound files and conversion between sample rates against signals made in
 * memory. The fixture tests write a file into a temporary folder, load it at 48000 Hz and measure
 * the result by sample error, zero crossings or peak. The Resampler tests need no files: they feed
 * interleaved frames straight in and check length, timing, level and memory. Those that stream by
 * hand follow one order: process() until all the input is taken, then drain() until it returns 0,
 * because the end of the output only comes out there.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "engine/audio/Resampler.h"
#include "engine/audio/SoundLoader.h"
#include "tests/engine/audio/ToneFile.h"

namespace engine {
namespace {

class SoundLoader : public ::testing::Test {
  protected:
    // Made while the fixture is constructed, so the folder is there before the test body runs;
    // GoogleTest constructs a new fixture for each test.
    std::filesystem::path m_dir = tonefile::makeTempDir();
    void TearDown() override { std::filesystem::remove_all(m_dir); }
};

// Zero crossings per second of one channel, between two frames.
double crossingsPerSecond(const Sound& sound, int channel, int64_t from, int64_t to) {
    const int channels = sound.channelCount();
    int crossings = 0;
    // Starts one frame in because each frame is compared with the one before it; the frames read
    // are from to to - 1.
    for (int64_t f = from + 1; f < to; ++f) {
        crossings += std::signbit(sound.samples()[f * channels + channel]) !=
                     std::signbit(sound.samples()[(f - 1) * channels + channel]);
    }
    // A sine crosses zero twice a cycle, so 1000 Hz gives 2000. The fixed 48000 makes this right
    // only for sounds loaded at that rate.
    return crossings * 48000.0 / static_cast<double>(to - from);
}

// Largest magnitude over all channels between two frames; the frame bounds are multiplied by the
// channel count to index the interleaved samples.
float peak(const Sound& sound, int64_t from, int64_t to) {
    float value = 0.0f;
    for (int64_t i = from * sound.channelCount(); i < to * sound.channelCount(); ++i) {
        value = std::max(value, std::fabs(sound.samples()[i]));
    }
    return value;
}

TEST_F(SoundLoader, DecodesEachFormatOnceAtTheDeviceRate) {
    struct Case {
        const char* file;
        int format;
        float tolerance;  // lossy formats only come close
    };
    // Already at the device rate, so output can be compared with input sample by sample. The
    // sine's default phase starts it at its crest, 0.5, which makes the abrupt edge.
    const std::vector<float> tone = tonefile::sine(4800, 1000.0, 48000, 0.5f);
    // Float WAV must come back exactly; the 16-bit formats may be off by one step, 1/32768.
    for (const Case& c : {Case{"a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
                          Case{"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0f / 32768},
                          Case{"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768},
                          Case{"d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05f},
                          Case{"e.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 0.1f},
                          Case{"f.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.1f}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(tonefile::write(m_dir / c.file, tone, 1, 48000, c.format));
        std::shared_ptr<const Sound> sound = loadSound(m_dir / c.file, 48000);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->channelCount(), 1);
        // Must stop the test on a mismatch, since the loop below indexes the samples up to this
        // length.
        ASSERT_EQ(sound->frameCount(), 4800);
        // Lossy codecs smear the abrupt edges, so compare away from them.
        const int from = c.tolerance > 0.001f ? 480 : 0;
        float error = 0.0f;
        for (int i = from; i < 4800 - from; ++i) {
            error = std::max(error, std::fabs(sound->samples()[i] - tone[i]));
        }
        EXPECT_LE(error, c.tolerance);
    }
}

// A file with more channels and no channel map: every channel in both sides, evenly.
TEST_F(SoundLoader, FoldsMoreChannelsIntoStereo) {
    // Each frame holds 0.1, 0.2, 0.3 and 0.4. They add up to 1.0, and each side is expected to
    // carry half of that, 0.5, not the average of 0.25.
    std::vector<float> quad(400 * 4);
    for (int f = 0; f < 400; ++f) {
        for (int c = 0; c < 4; ++c) quad[f * 4 + c] = 0.1f * (c + 1);
    }
    ASSERT_TRUE(tonefile::write(m_dir / "quad.wav", quad, 4, 48000));
    std::shared_ptr<const Sound> sound = loadSound(m_dir / "quad.wav", 48000);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channelCount(), 2);
    EXPECT_EQ(sound->frameCount(), 400);
    // Both sides of the first frame (0, 1) and of the last, frame 399 (798, 799).
    for (int i : {0, 1, 798, 799}) EXPECT_NEAR(sound->samples()[i], 0.5f, 1e-6f) << i;
}

TEST_F(SoundLoader, ResamplesOtherRatesKeepingPitchLengthAndLevel) {
    for (int rate : {22050, 44100, 96000}) {
        SCOPED_TRACE(rate);
        // Half a second at each rate, so each case must give 24000 frames: 11025 at 22050 Hz, for
        // example, is 11025 * 48000 / 22050.
        const int frames = rate / 2;
        ASSERT_TRUE(tonefile::write(m_dir / "tone.wav",
                                    tonefile::sine(frames, 1000.0, rate, 0.5f, 2), 2, rate));
        std::shared_ptr<const Sound> sound = loadSound(m_dir / "tone.wav", 48000);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->frameCount(), Resampler::outputLength(frames, rate, 48000));
        EXPECT_EQ(sound->frameCount(), 24000);
        // Measured away from the abrupt ends. Over 20000 frames one crossing counts for 48000 /
        // 20000 = 2.4 per second, so the tolerance of 5 allows about two miscounted.
        EXPECT_NEAR(crossingsPerSecond(*sound, 1, 2000, 22000), 2000.0, 5.0);
        EXPECT_NEAR(peak(*sound, 2000, 22000), 0.5f, 0.01f);
    }
}

TEST_F(SoundLoader, MissingOrUndecodableFileGivesNoSoundAndOneLogLine) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(m_dir / "junk.ogg") << "this is not audio";
    for (const char* name : {"missing.ogg", "junk.ogg"}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadSound(m_dir / name, 48000), nullptr);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;
    }
}

// Input in pieces of any size and output taken in pieces of any size give the same frames.
TEST(Resampler, PiecesOfAnySizeGiveTheSameOutput) {
    const std::vector<float> input = tonefile::sine(10000, 700.0, 44100, 0.5f, 2);
    const auto run = [&](int64_t piece, int64_t room) {
        Resampler resampler(44100, 48000, 2);
        std::vector<float> out;
        std::vector<float> buffer(static_cast<size_t>(room * 2));
        // A step may take fewer frames than offered when the room runs out, so the position moves
        // by framesTaken and the rest is offered again.
        for (int64_t at = 0; at < 10000;) {
            const Resampler::Step step = resampler.process(
                input.data() + at * 2, std::min<int64_t>(piece, 10000 - at), buffer.data(), room);
            EXPECT_LE(step.framesMade, room);
            out.insert(out.end(), buffer.begin(), buffer.begin() + step.framesMade * 2);
            at += step.framesTaken;
        }
        for (int64_t made; (made = resampler.drain(buffer.data(), room)) > 0;)
            out.insert(out.end(), buffer.begin(), buffer.begin() + made * 2);
        return out;
    };
    const std::vector<float> whole = run(10000, 20000);
    EXPECT_EQ(static_cast<int64_t>(whole.size()), Resampler::outputLength(10000, 44100, 48000) * 2);
    // Compared for exact equality, so where the pieces are cut may not alter even the rounding of
    // a sample.
    for (const auto& [piece, room] : {std::pair<int64_t, int64_t>{1, 20000}, {333, 7}, {4096, 1}})
        EXPECT_EQ(run(piece, room), whole) << piece << " " << room;
}

// The filter's delay is taken out: a click comes out at the moment it went in, and the output
// is as long as the input, to the nearest frame.
TEST(Resampler, KeepsTimeAndLength) {
    for (const auto& [from, to] : {std::pair{44100, 48000},
                                   {96000, 48000},
                                   {22050, 48000},
                                   {48000, 44100},
                                   {8000, 48000},
                                   {768000, 48000}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        for (int frames : {1, 999, 10001}) {
            std::vector<float> click(static_cast<size_t>(frames), 0.0f);
            click[static_cast<size_t>(frames / 2)] = 1.0f;
            const std::vector<float> out = resampleWhole(click, 1, from, to);
            ASSERT_EQ(static_cast<int64_t>(out.size()), Resampler::outputLength(frames, from, to));
            // A single frame is checked for length only.
            if (frames < 999) continue;
            const auto loudest = std::max_element(out.begin(), out.end(), [](float a, float b) {
                return std::fabs(a) < std::fabs(b);
            });
            // For 999 frames from 44100 to 48000 the click at 499 belongs at 499 * 48000 / 44100,
            // about 543.1, so the loudest frame must be within one of that.
            EXPECT_NEAR(static_cast<double>(loudest - out.begin()),
                        static_cast<double>(frames / 2) * to / from, 1.0);
        }
    }
}

TEST(Resampler, DownsamplingRemovesWhatTheLowerRateCannotHold) {
    const auto level = [](double frequency) {
        const std::vector<float> out =
            resampleWhole(tonefile::sine(9600, frequency, 96000, 0.5f), 1, 96000, 48000);
        float value = 0.0f;
        // Skips 500 frames at each end, where the tone starts and stops abruptly. Adding to i
        // instead of subtracting from the unsigned size avoids wrap-around on a short output.
        for (std::size_t i = 500; i + 500 < out.size(); ++i)
            value = std::max(value, std::fabs(out[i]));
        return value;
    };
    EXPECT_NEAR(level(1000.0), 0.5f, 0.01f);
    // 30 kHz lies above 24 kHz, half the output rate; at most a thousandth of its 0.5 amplitude
    // may remain.
    EXPECT_LT(level(30000.0), 0.0005f);  // would alias to 18 kHz
}

// Whatever the two rates, each step makes at most the frames it has room for and memory stays
// small: a ratio of 48000 to 1 either way is worked through in bounded pieces.
TEST(Resampler, ExtremeRatiosWorkInBoundedSteps) {
    // ru_maxrss is the process's highest memory use so far, in kilobytes on Linux. It never falls,
    // so the difference shows only growth beyond the earlier peak.
    const auto peakMegabytes = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    };
    const long before = peakMegabytes();
    const struct {
        int from;
        int to;
        int inputFrames;
    } cases[] = {{1, 48000, 20}, {2000000000, 48000, 20000}, {48000, 1, 20000}};
    // In the first case 20 input frames become 960000, so at 4096 frames a step the output needs
    // over 230 steps.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Resampler resampler(c.from, c.to, 2);
        const std::vector<float> input(static_cast<size_t>(c.inputFrames) * 2, 0.25f);
        constexpr int64_t kRoom = 4096;
        std::vector<float> out(kRoom * 2);
        int64_t made = 0, at = 0;
        while (at < c.inputFrames) {
            const Resampler::Step step =
                resampler.process(input.data() + at * 2, c.inputFrames - at, out.data(), kRoom);
            ASSERT_LE(step.framesMade, kRoom);
            // Each step must take or make something, otherwise this loop would never end.
            ASSERT_GT(step.framesTaken + step.framesMade, 0);
            at += step.framesTaken;
            made += step.framesMade;
        }
        for (int64_t got; (got = resampler.drain(out.data(), kRoom)) > 0;) made += got;
        EXPECT_EQ(made, Resampler::outputLength(c.inputFrames, c.from, c.to));
    }
    EXPECT_LT(peakMegabytes() - before, 200) << "megabytes more at the peak";
}

}  // namespace
}  // namespace engine
