#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DemoSongs.h"
#include "PadSounds.h"
#include "SoundMeasures.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundLoader.h"

using namespace assetgen;

namespace {

struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<float> mono;         // channels averaged
    std::vector<float> interleaved;  // as decoded
    float peak = 0;                  // over every channel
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
    d.interleaved = interleaved;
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

std::string soundPath(const std::string& file) {
    return std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/" + file;
}

// One line of the generated sound table ("sounds/kit.txt").
struct TableLayer {
    int pad = 0, note = 0;
    std::string choke;
    int from = 0, to = 0;
    double fromGain = 0;
    std::vector<std::pair<std::string, double>> takes;  // file, gain
};

std::vector<TableLayer> soundTable() {
    std::ifstream file(soundPath("kit.txt"));
    std::vector<TableLayer> layers;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind != "layer") continue;
        TableLayer layer;
        words >> layer.pad >> layer.note >> layer.choke >> layer.from >> layer.to >> layer.fromGain;
        std::string take;
        double gain;
        while (words >> take >> gain) layer.takes.push_back({take, gain});
        layers.push_back(layer);
    }
    return layers;
}

// The layers of one sound (by its firm file), softest first.
std::vector<TableLayer> layersOf(const std::string& file) {
    std::vector<TableLayer> all = soundTable(), layers;
    int pad = -1, note = -1;
    for (const TableLayer& l : all) {
        if (l.takes.front().first == file) pad = l.pad, note = l.note;
    }
    for (const TableLayer& l : all) {
        if (l.pad == pad && l.note == note) layers.push_back(l);
    }
    return layers;
}

// Every file the sound table names.
std::vector<std::string> everySound() {
    std::set<std::string> files;
    for (const TableLayer& l : soundTable()) {
        for (const auto& take : l.takes) files.insert(take.first);
    }
    return {files.begin(), files.end()};
}

double lufs(const Decoded& d) {
    return measure::loudestMomentaryLufs(d.mono, d.rate);
}

// Correlation of two level-normalised waveforms over their first `seconds`.
double shapeCorrelation(const std::vector<float>& a, const std::vector<float>& b, size_t count) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min({a.size(), b.size(), count}); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-30);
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

// Every layer of every sound: recorded stereo at 48 kHz, clean at both ends.
TEST_P(PadSound, DecodesCleanStereoAtFortyEightKilohertz) {
    const Decoded d = decode(soundPath(GetParam()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 48000);
    ASSERT_EQ(d.channels, 2);
    EXPECT_GE(d.seconds(), 0.1);
    EXPECT_LE(d.seconds(), 6.0);
    EXPECT_LT(db(d.peak), -1.0) << "peak in dBFS";
    EXPECT_GT(db(d.peak), -50.0) << "the softest layer still sounds";
    double sum = 0;
    for (float s : d.mono) sum += s;
    EXPECT_LT(std::abs(sum / d.mono.size()), 1e-3) << "no DC offset";
    // The two channels are not one signal twice: the kit's author placed each drum.
    double difference = 0, energy = 0;
    for (size_t i = 0; i + 1 < d.interleaved.size(); i += 2) {
        difference += std::pow(double(d.interleaved[i]) - d.interleaved[i + 1], 2);
        energy += std::pow(double(d.interleaved[i]), 2);
    }
    EXPECT_GT(difference, 1e-4 * energy) << "left and right identical";
    // Starts from silence without a step, ends on silence after a tail that has died away.
    EXPECT_LT(std::abs(d.mono.front()), 0.002);
    EXPECT_LT(db(rms(d.mono, 0, 24)), -40.0) << "first half millisecond";
    EXPECT_LT(std::abs(d.mono.back()), 0.002);
    double loudest = 0;
    for (size_t i = 0; i + 480 < d.mono.size(); i += 240)
        loudest = std::max(loudest, rms(d.mono, i, 480));
    EXPECT_LT(db(rms(d.mono, d.mono.size() - 240, 240)) - db(loudest), -45.0)
        << "the tail fades well below the hit";
}

INSTANTIATE_TEST_SUITE_P(Kit, PadSound, ::testing::ValuesIn(everySound()), [](const auto& param) {
    return param.param.substr(0, param.param.find('.'));
});

TEST(PadSounds, CoverTheTenPadsInPadOrder) {
    const std::vector<std::string> files = {"kick.ogg",   "tom2.ogg",  "floor.ogg",  "tom1.ogg",
                                            "snare.ogg",  "tom3.ogg",  "openhh.ogg", "ride.ogg",
                                            "crash2.ogg", "crash1.ogg"};
    ASSERT_EQ(padSoundTable().size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(padSoundTable()[i].file, files[i]);
}

// The sound table names every file in the folder and nothing that is not there; every pad and
// every extra note has layers covering velocities 1 to 127 without a gap.
TEST(PadSounds, TheTableCoversEveryVelocityAndEveryFile) {
    const std::vector<std::string> named = everySound();
    std::set<std::string> expected(named.begin(), named.end()), found;
    expected.insert("kit.txt");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(DRUMKIT_TEST_RESOURCES) + "/sounds"))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
    for (const KitSoundEntry& entry : kitSoundTable()) {
        SCOPED_TRACE(entry.file);
        const std::vector<TableLayer> layers = layersOf(entry.file);
        ASSERT_FALSE(layers.empty());
        int next = 1;
        for (const TableLayer& l : layers) {
            EXPECT_EQ(l.from, next);
            EXPECT_EQ(l.pad, entry.pad);
            next = l.to + 1;
        }
        EXPECT_EQ(next, 128);
    }
}

// The mix of the kit, by the loudest 400 ms of each pad's firm layer (K-weighted): bass drum
// and snare lead within 1 LU of each other, each tom sits 0.5 to 3 LU under the quieter of the
// two, each cymbal 0.5 to 3 LU under the quietest tom, and the whole kit spans at most 5 LU.
TEST(PadSounds, KitIsMixedLikeADrummersKit) {
    std::map<std::string, double> level;
    for (const KitSoundEntry& pad : padSoundTable())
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
    EXPECT_GE(quietest->second, -27.0) << "loud enough to play with";
}

// A soft and a hard hit of one sound are two recordings, not one at two gains: their
// level-normalised waveforms part; the hard one is the louder. Every take of a layer is another
// recording too.
TEST(PadSounds, LayersAndTakesAreDifferentRecordings) {
    for (const KitSoundEntry& entry : kitSoundTable()) {
        SCOPED_TRACE(entry.file);
        const std::vector<TableLayer> layers = layersOf(entry.file);
        ASSERT_GE(layers.size(), 2u);
        const Decoded soft = decode(soundPath(layers.front().takes.front().first));
        const Decoded hard = decode(soundPath(layers.back().takes.front().first));
        EXPECT_LT(shapeCorrelation(soft.mono, hard.mono, size_t(0.5 * 48000)), 0.98);
        EXPECT_LT(lufs(soft), lufs(hard) - 6.0);
        for (const TableLayer& l : layers) {
            ASSERT_GE(l.takes.size(), 2u);
            const Decoded first = decode(soundPath(l.takes[0].first));
            const Decoded second = decode(soundPath(l.takes[1].first));
            EXPECT_NE(l.takes[0].first, l.takes[1].first);
            EXPECT_LT(shapeCorrelation(first.mono, second.mono, size_t(0.5 * 48000)), 0.995)
                << l.takes[1].first;
            // At their gains the second take is about as loud as the first: never louder (by
            // 1 LU at most), softer only where its peak would pass the first's.
            const double firstHeard = lufs(first) + db(l.takes[0].second);
            const double secondHeard = lufs(second) + db(l.takes[1].second);
            EXPECT_LE(secondHeard, firstHeard + 1.0) << l.takes[1].first;
            EXPECT_GE(secondHeard, firstHeard - 7.0) << l.takes[1].first;
        }
    }
}

// What the synthesised kit lacked. Each tom rings with more than one strong partial; the kick's
// beater puts energy above 1 kHz into its first 20 ms.
TEST(PadSounds, TomsRingWithSeveralPartialsAndTheKickHasItsBeater) {
    for (const char* file : {"tom1.ogg", "tom2.ogg", "tom3.ogg", "floor.ogg"}) {
        const Decoded tom = decode(soundPath(file));
        const std::vector<double> p = measure::powerSpectrum(tom.mono, 96, size_t(0.5 * 48000));
        const double binHz = 48000.0 / double(2 * (p.size() - 1));
        double total = 0, strongest = 0;
        size_t at = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            total += p[k];
            if (p[k] > strongest) strongest = p[k], at = k;
        }
        // The strongest partial with its skirt (±5 Hz) against all the energy.
        double partial = 0;
        for (size_t k = at - std::min(at, size_t(5 / binHz)); k <= at + size_t(5 / binHz); ++k)
            partial += p[k];
        EXPECT_LT(partial / total, 0.95) << file << ": the partial at " << at * binHz << " Hz";
    }
    const Decoded kick = decode(soundPath("kick.ogg"));
    const std::vector<double> p = measure::powerSpectrum(kick.mono, 0, size_t(0.022 * 48000));
    const double binHz = 48000.0 / double(2 * (p.size() - 1));
    double total = 0, above = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        total += p[k];
        if (k * binHz > 1000) above += p[k];
    }
    // The synthesised kick had 0.4 % there by this measure, the recorded one 0.8 %.
    EXPECT_GT(above / total, 0.006) << "beater energy above 1 kHz in the first 20 ms";
}

// The toms fall in pitch as their pictures grow (tom 2, floor tom, tom 3, tom 1), the kick
// below them all; the 18" crash sits lower and darker than the 16".
TEST(PadSounds, PitchFollowsTheDrawnSizes) {
    auto load = [](const char* file) { return decode(soundPath(file)); };
    const double kickHz = lowPeakHz(load("kick.ogg"), 30, 120),
                 tom1Hz = lowPeakHz(load("tom1.ogg"), 50, 300),
                 tom3Hz = lowPeakHz(load("tom3.ogg"), 50, 300),
                 floorHz = lowPeakHz(load("floor.ogg"), 50, 300),
                 tom2Hz = lowPeakHz(load("tom2.ogg"), 50, 300);
    EXPECT_LT(kickHz, tom1Hz);
    EXPECT_LT(tom1Hz, tom3Hz);
    EXPECT_LT(tom3Hz, floorHz);
    EXPECT_LT(floorHz, tom2Hz);
    const Decoded crash16 = load("crash2.ogg"), crash18 = load("crash1.ogg");
    EXPECT_LT(measure::spectralBalance(crash18.mono, 48000, 1.0).centroidHz,
              measure::spectralBalance(crash16.mono, 48000, 1.0).centroidHz);
    EXPECT_GT(measure::spectralBalance(crash18.mono, 48000, 1.0).shareBelow4k,
              measure::spectralBalance(crash16.mono, 48000, 1.0).shareBelow4k);
    // The ride rings longer than a tom; the closed hi-hat is short where the open one rings.
    EXPECT_GT(load("ride.ogg").seconds(), load("tom2.ogg").seconds());
    const Decoded closedHat = load("closedhh.ogg"), openHat = load("openhh.ogg");
    EXPECT_LT(measure::levelAfterPeak(closedHat.mono, 48000, 0.15),
              measure::levelAfterPeak(openHat.mono, 48000, 0.15) - 10.0);
}

// The choke on the rendered samples, through the mixer: an open hi-hat, then a closed one 200 ms
// later. 10 ms after the closed hit the open one's ring is 40 dB down, and it fades without a
// step (no jump between two samples larger than the open hi-hat's own).
TEST(PadSounds, AClosedHiHatChokesTheOpenOneWithoutAClick) {
    const auto open = engine::loadSound(soundPath("openhh.ogg"), 48000);
    const auto closed = engine::loadSound(soundPath("closedhh.ogg"), 48000);
    ASSERT_TRUE(open && closed);
    const int64_t closedAt = 9600;
    const int total = 48000;
    auto render = [&](bool withOpen, bool withClosed) {
        engine::Mixer mixer(48000);
        engine::MixerCommand play;
        if (withOpen) {
            play.type = engine::MixerCommand::Type::PlayEffect;
            play.sound = open;
            play.startSampleTime = 0;
            play.chokeGroup = 7;
            mixer.post(play);
        }
        if (withClosed) {
            play = engine::MixerCommand();
            play.type = engine::MixerCommand::Type::PlayEffect;
            play.sound = closed;
            play.startSampleTime = closedAt;
            play.chokeGroup = 7;
            play.chokes = true;
            mixer.post(play);
        }
        std::vector<float> out(size_t(total) * 2);
        for (int done = 0; done < total; done += 256)
            mixer.render(out.data() + done * 2, std::min(256, total - done));
        return out;
    };
    const std::vector<float> both = render(true, true), closedAlone = render(false, true),
                             openAlone = render(true, false);
    // What is left of the open hi-hat: the mix less the closed one alone.
    std::vector<float> ring(both.size());
    for (size_t i = 0; i < both.size(); ++i) ring[i] = both[i] - closedAlone[i];
    const double before = rms(ring, size_t(closedAt - 480) * 2, 960);
    const double after = rms(ring, size_t(closedAt + 480) * 2, 960);
    EXPECT_LT(db(after) - db(before), -40.0) << "10 ms after the closed hit";
    float ownStep = 0, chokeStep = 0;
    for (size_t i = 2; i < ring.size(); ++i) {
        ownStep = std::max(ownStep, std::abs(openAlone[i] - openAlone[i - 2]));
        if (i >= size_t(closedAt) * 2)
            chokeStep = std::max(chokeStep, std::abs(ring[i] - ring[i - 2]));
    }
    EXPECT_LE(chokeStep, ownStep) << "the fade is a ramp, not a step";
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
