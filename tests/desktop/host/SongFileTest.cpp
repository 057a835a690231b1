// Song files as other programs write them, and hostile ones, through what the app does with
// them: the music library's list (the host's "resetMusicData" and "getMusicName") and
// play-along (the host's player, heard at the output of a headless audio engine).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RV/RV_MusicManager.h"
#include "desktop/DesktopHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ScopedSlot.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "tests/desktop/host/SongFiles.h"

namespace {

// The loudest sample of `channel` in the middle 0.2 s of a file, as libsndfile decodes it.
float decodedPeak(const std::string& path, int channel) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return 0;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    float peak = 0;
    for (sf_count_t f = info.samplerate / 10; f < info.frames && f < info.samplerate * 3 / 10; ++f)
        peak = std::max(peak, std::fabs(samples[static_cast<size_t>(f * info.channels + channel)]));
    return peak;
}

// The desktop host over a headless audio engine, scanning the folder "user" of its own, with
// the loudest sample of each side kept by the output tap.
class SongFileFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(songs.root.empty());
        audio.setOutputTap(&SongFileFixture::tap, this);
        engine::AudioOptions options;
        options.headless = true;
        ASSERT_TRUE(audio.open(options));
        host = std::make_unique<desktop::DesktopHost>(registry, &audio, std::string(),
                                                      std::vector<std::string>{at("user")}, [] {});
    }
    void TearDown() override {
        host.reset();
        audio.close();
    }

    std::string at(const std::string& relative) const { return (songs.root / relative).string(); }
    std::vector<std::string> listed() {
        RV_MusicManager::resetMusicData();
        return RV_MusicManager::getMusicName();
    }

    struct Heard {
        float left = 0;
        float right = 0;
    };
    // Plays the song at `location` and returns the loudest sample of each side over 0.2 s,
    // after 0.1 s to settle.
    Heard playAlong(const std::string& location) {
        RV_MusicManager::initPlayerWithURL(location.c_str());
        RV_MusicManager::playMusic();
        RV_MusicManager::setvolume(1.0f);
        pull(0.1);
        m_heard = Heard{};
        pull(0.2);
        RV_MusicManager::stopMusic();
        pull(0.05);
        return m_heard;
    }

    SongFolder songs;
    engine::AudioEngine audio;
    engine::HostMethodRegistry registry;
    engine::ScopedSlot<engine::HostMethodRegistry> installed{&engine::Context::hostMethods,
                                                             &registry};
    std::unique_ptr<desktop::DesktopHost> host;

  private:
    void pull(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 48000));
        for (int done = 0; done < frames; done += 480) audio.pull(std::min(480, frames - done));
    }
    static void tap(void* user, const float* frames, int frameCount, int64_t) {
        auto* self = static_cast<SongFileFixture*>(user);
        for (int i = 0; i < frameCount; ++i) {
            self->m_heard.left = std::max(self->m_heard.left, std::fabs(frames[2 * i]));
            self->m_heard.right = std::max(self->m_heard.right, std::fabs(frames[2 * i + 1]));
        }
    }
    Heard m_heard;
};

// A few kilobytes with a sample rate far outside what any song is made at would take gigabytes
// and seconds to resample: such a file is not listed, and its location (kept in a recording)
// holds nothing. The two ends of the range play.
TEST_F(SongFileFixture, SongsAtExtremeSampleRatesAreNotListedNorPlayed) {
    const struct {
        const char* extension;
        int format;
    } formats[] = {{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                   {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
                   {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}};
    std::vector<std::string> refused;
    for (const auto& f : formats) {
        const auto file = [&](const std::string& stem) {
            return "user/" + stem + "-" + f.extension + "." + f.extension;
        };
        for (int rate : {1, 999, 768001, 2000000000}) {
            // 8000 frames of 16-bit mono: 16 kB.
            const std::string name = file(std::to_string(rate));
            ASSERT_FALSE(songs.tone(name, 1, 0, f.format, rate, {}, 8000.0 / rate).empty()) << name;
            refused.push_back(at(name));
        }
        ASSERT_FALSE(songs.tone(file("low"), 1, 0, f.format, 1000).empty());
        ASSERT_FALSE(songs.tone(file("high"), 1, 0, f.format, 768000).empty());
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"high-aiff", "high-au", "high-wav", "low-aiff",
                                                  "low-au", "low-wav"}));
    for (const std::string& location : RV_MusicManager::getMusicURL()) {
        SCOPED_TRACE(location);
        const Heard heard = playAlong(location);
        EXPECT_NEAR(heard.left, 0.5f, 0.01f);
        EXPECT_NEAR(heard.right, 0.5f, 0.01f);
    }
    for (const std::string& location : refused) {
        SCOPED_TRACE(location);
        RV_MusicManager::initPlayerWithURL(location.c_str());
        RV_MusicManager::playMusic();
        EXPECT_FALSE(RV_MusicManager::isMusicPlaying());
        EXPECT_EQ(RV_MusicManager::getMusicTimes(), 0.0);
    }
}

// A sine in one channel alone is heard where that speaker stands: fronts on their side, the
// centre on both at -3 dB, surrounds and sides at -3 dB on their side, the LFE on both at
// -6 dB. A layout the file does not tell is mixed evenly.
TEST_F(SongFileFixture, EveryChannelOfASurroundSongIsHeard) {
    constexpr float kFront = 1.0f, kBack = 0.7071f, kLow = 0.5f;
    const std::vector<int> wav51 = {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,
                                    SF_CHANNEL_MAP_CENTER,    SF_CHANNEL_MAP_LFE,
                                    SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
    std::vector<int> wav71 = wav51;
    wav71.insert(wav71.end(), {SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT});
    // Each channel's share of the left and the right side.
    const std::vector<Heard> gains51 = {{kFront, 0},  {0, kFront}, {kBack, kBack},
                                        {kLow, kLow}, {kBack, 0},  {0, kBack}};
    std::vector<Heard> gains71 = gains51;
    gains71.insert(gains71.end(), {{kBack, 0}, {0, kBack}});
    const struct Layout {
        const char* name;
        int format;
        int channels;
        std::vector<int> positions;  // written as the file's channel map
        std::vector<Heard> gains;    // per channel alone, of its level as decoded
    } layouts[] = {
        {"5.1.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, wav51, gains51},
        {"7.1.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8, wav71, gains71},
        {"5.1.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 6, wav51, gains51},
        // FLAC and Ogg carry no map; their formats fix the order (Ogg's: L C R Ls Rs LFE).
        {"5.1.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, {}, gains51},
        {"5.1.ogg",
         SF_FORMAT_OGG | SF_FORMAT_VORBIS,
         6,
         {},
         {{kFront, 0}, {kBack, kBack}, {0, kFront}, {kBack, 0}, {0, kBack}, {kLow, kLow}}},
        // Four channels of a plain WAV: no layout, an even mix.
        {"quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, {}, std::vector<Heard>(4, {kLow, kLow})},
    };
    for (const Layout& layout : layouts) {
        for (int channel = 0; channel < layout.channels; ++channel) {
            const std::string name = "user/" + std::to_string(channel) + "-" + layout.name;
            SCOPED_TRACE(name);
            ASSERT_FALSE(
                songs.tone(name, layout.channels, channel, layout.format, 48000, layout.positions)
                    .empty());
            // A lossy codec changes a channel's level a little (Vorbis codes the LFE coarsely).
            const float level = decodedPeak(at(name), channel);
            ASSERT_GT(level, 0.4f);
            const Heard heard = playAlong(at(name));
            const Heard& gains = layout.gains[static_cast<size_t>(channel)];
            EXPECT_NEAR(heard.left, gains.left * level, 0.01f);
            EXPECT_NEAR(heard.right, gains.right * level, 0.01f);
        }
    }
    // Each file is listed as the song it is.
    EXPECT_EQ(listed().size(), 6u + 8u + 6u + 6u + 6u + 4u);
}

}  // namespace
