#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "DemoSongs.h"
#include "PadSounds.h"
#include "SoundMeasures.h"

using namespace assetgen;

namespace {

struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<float> mono;  // channels averaged
    float peak = 0;           // over every channel
    std::string title;
    double seconds() const { return rate ? double(mono.size()) / rate : 0; }
};

Decoded decode(const std::string& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return d;
    std::vector<float> interleaved(size_t(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    if (const char* title = sf_get_string(file, SF_STR_TITLE)) d.title = title;
    sf_close(file);
    d.ok = got == info.frames;
    d.rate = info.samplerate;
    d.channels = info.channels;
    d.mono.resize(size_t(got));
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            const float s = interleaved[size_t(i) * info.channels + c];
            sum += s;
            d.peak = std::max(d.peak, std::abs(s));
        }
        d.mono[size_t(i)] = sum / info.channels;
    }
    return d;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0;
    count = std::min(count, x.size() - from);
    for (size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
    return count ? std::sqrt(sum / count) : 0;
}

double db(double v) {
    return 20 * std::log10(std::max(v, 1e-12));
}

// Magnitude of one frequency over a stretch of the signal (Goertzel).
double magnitudeAt(const std::vector<float>& x, size_t from, size_t count, double hz, int rate) {
    const double w = 2 * M_PI * hz / rate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < std::min(x.size(), from + count); ++i) {
        // A Hann window keeps neighbouring partials from leaking in.
        const double win = 0.5 - 0.5 * std::cos(2 * M_PI * (i - from) / count);
        const double s0 = x[i] * win + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2);
}

// Strongest frequency between lo and hi in the first 250 ms after the attack.
double lowPeakHz(const Decoded& d, double lo, double hi) {
    const size_t from = size_t(0.01 * d.rate), count = size_t(0.25 * d.rate);
    double best = lo, bestMagnitude = 0;
    for (double hz = lo; hz <= hi; hz += 1) {
        const double m = magnitudeAt(d.mono, from, count, hz, d.rate);
        if (m > bestMagnitude) bestMagnitude = m, best = hz;
    }
    return best;
}

// Energy per third-octave band from 40 Hz to 16 kHz, in dB relative to the loudest band.
std::vector<double> bandProfile(const Decoded& d) {
    std::vector<double> profile;
    const size_t count = std::min(d.mono.size(), size_t(0.4 * d.rate));
    for (double centre = 40; centre < 16000; centre *= std::pow(2.0, 1.0 / 3)) {
        double energy = 0;
        for (double f = centre * 0.9; f <= centre * 1.1; f += centre * 0.05) {
            const double m = magnitudeAt(d.mono, 0, count, f, d.rate);
            energy += m * m;
        }
        profile.push_back(10 * std::log10(energy + 1e-20));
    }
    const double top = *std::max_element(profile.begin(), profile.end());
    for (double& v : profile) v = std::max(v - top, -60.0);
    return profile;
}

std::string soundPath(const std::string& file) {
    return std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/" + file;
}

// Every take of every pad: "kick.ogg", "kick_2.ogg", ...
std::vector<std::string> everyTake() {
    std::vector<std::string> files;
    for (const PadSoundEntry& pad : padSoundTable()) {
        for (int v = 0; v < kPadSoundVariants; ++v)
            files.push_back(padSoundVariantFile(pad.file, v));
    }
    return files;
}

double lufs(const Decoded& d) {
    return measure::loudestMomentaryLufs(d.mono, d.rate);
}

}  // namespace

// The meter against tones whose readings follow from the weighting curve: a full-scale 997 Hz
// sine reads -3.01 LUFS and follows its level; a burst half the length of the window reads
// 3 dB lower; 20 Hz rumble is cut by about 14 dB against 997 Hz; the shelf lifts 12 kHz by
// about 3.4 dB.
TEST(LoudnessMeter, ReadsReferenceTones) {
    const struct {
        double hz, amplitude, seconds, lufs, tolerance;
    } cases[] = {{997, 1.0, 2.0, -3.01, 0.05},
                 {997, 0.1, 2.0, -23.01, 0.05},
                 {997, 1.0, 0.2, -6.02, 0.1},
                 {20, 1.0, 2.0, -16.98, 0.3},
                 {12000, 1.0, 2.0, 0.34, 0.1}};
    for (const auto& c : cases) {
        std::vector<float> tone(size_t(c.seconds * 48000));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(c.amplitude * std::sin(2 * M_PI * c.hz * double(i) / 48000));
        tone.resize(std::max(tone.size(), size_t(48000)), 0.0f);
        EXPECT_NEAR(measure::loudestMomentaryLufs(tone, 48000), c.lufs, c.tolerance)
            << c.hz << " Hz for " << c.seconds << " s";
    }
}

class PadSound : public ::testing::TestWithParam<std::string> {};

TEST_P(PadSound, DecodesCleanAtFortyEightKilohertz) {
    const Decoded d = decode(soundPath(GetParam()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 48000);
    EXPECT_TRUE(d.channels == 1 || d.channels == 2);
    EXPECT_GE(d.seconds(), 0.5);
    EXPECT_LE(d.seconds(), 6.0);
    EXPECT_LT(db(d.peak), -1.0) << "peak in dBFS";
    EXPECT_GT(db(d.peak), -12.0) << "loud enough to play with";
    double sum = 0;
    for (float s : d.mono) sum += s;
    EXPECT_LT(std::abs(sum / d.mono.size()), 1e-3) << "no DC offset";
    // Starts from silence without a step, ends on silence after a tail that has died away.
    EXPECT_LT(std::abs(d.mono.front()), 0.002);
    EXPECT_LT(db(rms(d.mono, 0, 24)), -40.0) << "first half millisecond";
    EXPECT_LT(std::abs(d.mono.back()), 0.002);
    EXPECT_LT(db(rms(d.mono, d.mono.size() - 480, 480)), -60.0) << "last 10 ms";
    double loudest = 0;
    for (size_t i = 0; i + 2400 < d.mono.size(); i += 1200)
        loudest = std::max(loudest, rms(d.mono, i, 2400));
    EXPECT_LT(db(rms(d.mono, d.mono.size() - 2400, 2400)) - db(loudest), -40.0)
        << "the tail fades well below the hit";
}

INSTANTIATE_TEST_SUITE_P(Kit, PadSound, ::testing::ValuesIn(everyTake()), [](const auto& param) {
    return param.param.substr(0, param.param.find('.'));
});

TEST(PadSounds, CoverTheTenPadsInPadOrder) {
    const std::vector<std::string> files = {"kick.ogg",   "tom2.ogg",  "floor.ogg",  "tom1.ogg",
                                            "snare.ogg",  "tom3.ogg",  "openhh.ogg", "ride.ogg",
                                            "crash2.ogg", "crash1.ogg"};
    ASSERT_EQ(padSoundTable().size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(padSoundTable()[i].file, files[i]);
}

TEST(PadSounds, TakesAreNamedAfterTheFirstAndNothingElseSitsInTheFolder) {
    const struct {
        const char* file;
        int variant;
        const char* take;
    } cases[] = {{"kick.ogg", 0, "kick.ogg"},
                 {"kick.ogg", 1, "kick_2.ogg"},
                 {"crash1.ogg", 3, "crash1_4.ogg"},
                 {"openhh.ogg", -1, "openhh.ogg"}};
    for (const auto& c : cases) EXPECT_EQ(padSoundVariantFile(c.file, c.variant), c.take);

    const std::vector<std::string> takes = everyTake();
    std::set<std::string> expected(takes.begin(), takes.end()), found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(DRUMKIT_TEST_RESOURCES) + "/sounds")) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);
}

// The mix of the kit, by the loudest 400 ms of each pad (K-weighted): bass drum and snare lead
// within 1 LU of each other, each tom sits 0.5 to 3 LU under the quieter of the two, each
// cymbal 0.5 to 3 LU under the quietest tom, and the whole kit spans at most 5 LU.
TEST(PadSounds, KitIsMixedLikeADrummersKit) {
    std::map<std::string, double> level;
    for (const PadSoundEntry& pad : padSoundTable())
        level[pad.file] = lufs(decode(soundPath(pad.file)));
    std::string table;
    for (const auto& [file, value] : level) table += file + " " + std::to_string(value) + " LUFS\n";
    SCOPED_TRACE(table);

    const double kick = level["kick.ogg"], snare = level["snare.ogg"];
    EXPECT_LE(std::abs(kick - snare), 1.0);
    const double leaders = std::min(kick, snare);
    double quietestTom = 0;
    for (const char* tom : {"tom1.ogg", "tom2.ogg", "tom3.ogg", "floor.ogg"}) {
        EXPECT_LE(level[tom], leaders - 0.5) << tom;
        EXPECT_GE(level[tom], leaders - 3.0) << tom;
        quietestTom = std::min(quietestTom, level[tom]);
    }
    for (const char* cymbal : {"openhh.ogg", "ride.ogg", "crash1.ogg", "crash2.ogg"}) {
        EXPECT_LE(level[cymbal], quietestTom - 0.5) << cymbal;
        EXPECT_GE(level[cymbal], quietestTom - 3.0) << cymbal;
    }
    const auto [quietest, loudest] =
        std::minmax_element(level.begin(), level.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(loudest->second - quietest->second, 5.0);
    EXPECT_GE(quietest->second, -20.0) << "loud enough to play with";
}

// The takes of one pad are the same drum hit again: as loud (within 1 LU), nearer in colour
// (band levels) to the pad's first take than to any other pad, yet not the same samples.
TEST(PadSounds, TakesOfAPadDifferALittle) {
    std::vector<Decoded> firsts;
    std::vector<std::vector<double>> firstBands;
    for (const PadSoundEntry& pad : padSoundTable()) {
        firsts.push_back(decode(soundPath(pad.file)));
        firstBands.push_back(bandProfile(firsts.back()));
    }
    auto distance = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0;
        for (size_t k = 0; k < a.size(); ++k) sum += std::pow(a[k] - b[k], 2);
        return std::sqrt(sum / a.size());
    };
    for (size_t p = 0; p < padSoundTable().size(); ++p) {
        std::vector<std::vector<float>> seen = {firsts[p].mono};
        for (int v = 1; v < kPadSoundVariants; ++v) {
            const std::string file = padSoundVariantFile(padSoundTable()[p].file, v);
            SCOPED_TRACE(file);
            const Decoded take = decode(soundPath(file));
            ASSERT_TRUE(take.ok);
            EXPECT_NEAR(lufs(take), lufs(firsts[p]), 1.0);
            const std::vector<double> bands = bandProfile(take);
            for (size_t other = 0; other < firsts.size(); ++other) {
                if (other == p) continue;
                EXPECT_LT(distance(bands, firstBands[p]), distance(bands, firstBands[other]))
                    << "sounds more like " << padSoundTable()[other].file;
            }
            // Each earlier take differs from this one by a clearly audible residue.
            for (const std::vector<float>& earlier : seen) {
                const size_t n = std::min(earlier.size(), take.mono.size());
                double diff = 0, energy = 0;
                for (size_t i = 0; i < n; ++i) {
                    diff += std::pow(double(take.mono[i]) - earlier[i], 2);
                    energy += double(take.mono[i]) * take.mono[i];
                }
                EXPECT_GT(10 * std::log10(diff / energy), -20.0) << "too close to an earlier take";
            }
            seen.push_back(take.mono);
        }
    }
}

// What a drummer listens for, in every take: a tight bass drum whose body is gone about
// 300 ms after the hit, crashes loudest at once rather than swelling, and an open hi-hat with
// the body of two plates instead of a thin hiss.
TEST(PadSounds, TightKickCrashesAtOnceFullHiHat) {
    for (int v = 0; v < kPadSoundVariants; ++v) {
        const Decoded kick = decode(soundPath(padSoundVariantFile("kick.ogg", v)));
        SCOPED_TRACE("take " + std::to_string(v + 1));
        EXPECT_LT(measure::levelAfterPeak(kick.mono, kick.rate, 0.3), -30.0) << "kick at 300 ms";
        EXPECT_GT(measure::levelAfterPeak(kick.mono, kick.rate, 0.1), -20.0)
            << "kick still has a body at 100 ms";
        for (const char* file : {"crash1.ogg", "crash2.ogg"}) {
            const Decoded crash = decode(soundPath(padSoundVariantFile(file, v)));
            EXPECT_LT(measure::secondsToLoudest(crash.mono, crash.rate), 0.012) << file;
        }
        const Decoded hat = decode(soundPath(padSoundVariantFile("openhh.ogg", v)));
        const measure::SpectralBalance balance = measure::spectralBalance(hat.mono, hat.rate, 1.0);
        EXPECT_LT(balance.centroidHz, 10000.0) << "hi-hat centroid";
        EXPECT_GT(balance.shareBelow4k, 0.12) << "hi-hat power below 4 kHz";
    }
}

TEST(PadSounds, SoundLikeTheirDrums) {
    auto load = [](const char* file) { return decode(soundPath(file)); };
    const Decoded kick = load("kick.ogg"), floor = load("floor.ogg"), tom3 = load("tom3.ogg"),
                  tom2 = load("tom2.ogg"), tom1 = load("tom1.ogg"), hat = load("openhh.ogg"),
                  ride = load("ride.ogg");
    // The toms are tuned from the floor tom up to the first rack tom, the kick below them all.
    const double kickHz = lowPeakHz(kick, 30, 200), floorHz = lowPeakHz(floor, 60, 300),
                 tom3Hz = lowPeakHz(tom3, 60, 300), tom2Hz = lowPeakHz(tom2, 60, 300),
                 tom1Hz = lowPeakHz(tom1, 60, 300);
    EXPECT_LT(kickHz, floorHz);
    EXPECT_LT(floorHz, tom3Hz);
    EXPECT_LT(tom3Hz, tom2Hz);
    EXPECT_LT(tom2Hz, tom1Hz);
    // Cymbals ring long and sit high; drums are short and low.
    EXPECT_GT(ride.seconds(), 2 * tom1.seconds());
    const std::vector<double> kickBands = bandProfile(kick), hatBands = bandProfile(hat);
    const size_t bands = kickBands.size();
    auto lowShare = [bands](const std::vector<double>& p) {
        return *std::max_element(p.begin(), p.begin() + bands / 3);
    };
    auto highShare = [bands](const std::vector<double>& p) {
        return *std::max_element(p.end() - bands / 3, p.end());
    };
    EXPECT_GT(lowShare(kickBands), highShare(kickBands) + 20);
    EXPECT_GT(highShare(hatBands), lowShare(hatBands) + 20);
}

TEST(PadSounds, EachHasItsOwnSpectrum) {
    std::vector<std::vector<double>> profiles;
    for (const PadSoundEntry& pad : padSoundTable())
        profiles.push_back(bandProfile(decode(soundPath(pad.file))));
    for (size_t a = 0; a < profiles.size(); ++a) {
        for (size_t b = a + 1; b < profiles.size(); ++b) {
            double sum = 0;
            for (size_t k = 0; k < profiles[a].size(); ++k)
                sum += std::pow(profiles[a][k] - profiles[b][k], 2);
            const double distance = std::sqrt(sum / profiles[a].size());
            EXPECT_GT(distance, 3.0) << padSoundTable()[a].file << " vs " << padSoundTable()[b].file
                                     << ": band levels differ by " << distance << " dB RMS";
        }
    }
}

TEST(DemoSongs, AreTaggedPlayAlongLengthsAtTheirOwnTempos) {
    ASSERT_GE(demoSongTable().size(), 2u);
    std::set<std::string> titles;
    std::set<double> tempos;
    for (const DemoSongEntry& song : demoSongTable()) {
        SCOPED_TRACE(song.file);
        const Decoded d = decode(std::string(DRUMKIT_TEST_RESOURCES) + "/music/" + song.file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.rate, 48000);
        EXPECT_EQ(d.channels, 2);
        EXPECT_GE(d.seconds(), 60.0);
        EXPECT_LE(d.seconds(), 120.0);
        EXPECT_EQ(d.title, song.title);
        EXPECT_LT(d.peak, 1.0f) << "no clipping";
        EXPECT_GT(db(rms(d.mono, 0, d.mono.size())), -30.0) << "not near silence";
        EXPECT_LT(db(rms(d.mono, d.mono.size() - 4800, 4800)), -50.0) << "ends faded out";
        double worstOffset = 0;
        for (size_t from = 0; from + d.rate <= d.mono.size(); from += d.rate) {
            double sum = 0;
            for (size_t i = from; i < from + d.rate; ++i) sum += d.mono[i];
            worstOffset = std::max(worstOffset, std::abs(sum / d.rate));
        }
        EXPECT_LT(worstOffset, 0.005) << "no DC offset in any second";
        titles.insert(d.title);
        tempos.insert(song.bpm);
    }
    EXPECT_EQ(titles.size(), demoSongTable().size());
    EXPECT_EQ(tempos.size(), demoSongTable().size());
    // Nothing else sits in the bundled music folder.
    size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(DRUMKIT_TEST_RESOURCES) + "/music")) {
        EXPECT_EQ(entry.path().extension(), ".ogg");
        ++files;
    }
    EXPECT_EQ(files, demoSongTable().size());
}
