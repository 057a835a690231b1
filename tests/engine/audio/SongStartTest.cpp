// Where a song's first real sample lands when it is read back, for each compressed format
// libsndfile writes here: a song's position 0 must be its first real sample (an encoder's delay
// and padding are not heard as part of the song), and a seek must land on its frame.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioFile.h"

namespace {

constexpr int kBurst = 64;

// A short windowed burst, easy to find again after lossy coding.
float burst(int i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kBurst - 1));
    return static_cast<float>(0.9 * w * std::sin(2 * M_PI * i / 8.0));
}

// Where the burst starts in `frames` (the best match of its shape), or -1.
long findBurst(const std::vector<float>& frames, int channels) {
    long best = -1;
    double bestScore = 0;
    const long count = static_cast<long>(frames.size()) / channels;
    for (long s = 0; s + kBurst < count; ++s) {
        double score = 0;
        for (int i = 0; i < kBurst; ++i) score += frames[(s + i) * channels] * burst(i);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

}  // namespace

TEST(SongStart, PositionZeroIsTheFirstRealSampleAndSeeksLandOnTheirFrame) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("drumkit-songstart-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        int format;
        int rate;
        long tolerance;  // frames a lossy codec may smear the burst's best match by
    } formats[] = {
        {"mp3-44k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
        {"mp3-48k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, 2},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2},
        {"flac.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 0},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const int frames = f.rate * 2;
        const int at = f.rate / 2;
        std::vector<float> song(static_cast<size_t>(frames) * 2, 0.0f);
        for (int i = 0; i < kBurst; ++i) song[(at + i) * 2] = song[(at + i) * 2 + 1] = burst(i);
        const std::string path = (dir / f.name).string();
        SF_INFO info{};
        info.samplerate = f.rate;
        info.channels = 2;
        info.format = f.format;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!out) {
            ADD_FAILURE() << "libsndfile cannot write " << f.name << ": " << sf_strerror(nullptr);
            continue;
        }
        sf_writef_float(out, song.data(), frames);
        sf_close(out);

        engine::AudioFile file;
        ASSERT_TRUE(file.open(path)) << file.error();
        EXPECT_EQ(file.frameCount(), frames);  // no encoder padding counted as song
        std::vector<float> back(static_cast<size_t>(frames) * 2);
        back.resize(static_cast<size_t>(file.read(back.data(), frames)) * 2);
        EXPECT_NEAR(findBurst(back, 2), at, f.tolerance);

        // From a quarter of a second in, the burst comes a quarter of a second early.
        const int from = f.rate / 4;
        ASSERT_TRUE(file.seek(from));
        std::vector<float> later(static_cast<size_t>(frames) * 2);
        later.resize(static_cast<size_t>(file.read(later.data(), frames)) * 2);
        EXPECT_NEAR(findBurst(later, 2), at - from, f.tolerance);
    }
    std::filesystem::remove_all(dir);
}
