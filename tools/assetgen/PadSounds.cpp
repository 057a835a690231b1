#include "PadSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SoundMeasures.h"

namespace assetgen {

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// The loudest peak a sound may reach after encoding stays clear of -1 dBFS.
constexpr double kPeakCeilingDb = -1.6;
// Where a tail is cut: this far under the sound's peak.
constexpr double kTrimDb = -60.0;
// Silence in front of every sound: the codec smears a sharp attack over its first samples,
// and the silence keeps that smear off the very start of the file.
constexpr int kLeadFrames = kRate / 500;
// A new sample shows as a sharp drop of the level-normalised correlation between the renders
// of two neighbouring velocities; inside a layer the source's velocity filter changes the
// waveform only a little from one velocity to the next.
constexpr double kLayerChange = 0.98;
constexpr double kProbeSeconds = 0.15;

// Target loudness of each kind of pad's firm layer, LUFS (loudest 400 ms, K-weighted). A
// recorded hit peaks 17 to 22 dB above its loudness (the snare and the ride the most), so with
// its peak under the ceiling and no limiter the kit sits here.
constexpr double kKickLufs = -22.2;
constexpr double kSnareLufs = -22.2;
constexpr double kTomLufs = -23.7;
constexpr double kHatLufs = -25.5;
constexpr double kRideLufs = -25.5;
constexpr double kCrashLufs = -25.0;

constexpr const char* kBlackPearl = "Black_Pearl_4_LV2.sf2";
constexpr const char* kRedZeppelin = "Red_Zeppelin_4_LV2.sf2";

// The toms go down in pitch as their pictures grow (measured: about 130, 120, 99 and 74 Hz):
// tom 2 (the smallest picture) the Red Zeppelin's 14" rack tom, the floor tom the Black Pearl's
// 12", tom 3 the Red Zeppelin's 16" floor tom and tom 1 (the largest) the Black Pearl's. The 16"
// crash is the Black Pearl's 16"; the 18" the Red Zeppelin's 20", lower and darker.
const std::vector<KitSoundEntry> kSounds = {
    {"kick.ogg", 0, 0, kBlackPearl, 36, Choke::none, kKickLufs, 2.0},
    {"tom2.ogg", 1, 0, kRedZeppelin, 45, Choke::none, kTomLufs, 3.0},
    {"floor.ogg", 2, 0, kBlackPearl, 45, Choke::none, kTomLufs, 3.0},
    {"tom1.ogg", 3, 0, kBlackPearl, 41, Choke::none, kTomLufs, 3.0},
    {"snare.ogg", 4, 0, kRedZeppelin, 38, Choke::none, kSnareLufs, 2.0},
    {"tom3.ogg", 5, 0, kRedZeppelin, 41, Choke::none, kTomLufs, 3.0},
    {"openhh.ogg", 6, 0, kBlackPearl, 46, Choke::rings, kHatLufs, 2.0},
    {"ride.ogg", 7, 0, kBlackPearl, 51, Choke::none, kRideLufs, 5.0},
    {"crash2.ogg", 8, 0, kBlackPearl, 49, Choke::none, kCrashLufs, 5.0},
    {"crash1.ogg", 9, 0, kRedZeppelin, 49, Choke::none, kCrashLufs, 5.0},
    {"closedhh.ogg", 6, 42, kBlackPearl, 42, Choke::closes, kHatLufs, 1.0},
    {"pedalhh.ogg", 6, 44, kBlackPearl, 44, Choke::closes, kHatLufs, 1.0},
    {"sidestick.ogg", 4, 37, kRedZeppelin, 37, Choke::none, kSnareLufs, 1.0},
    {"ridebell.ogg", 7, 53, kBlackPearl, 53, Choke::none, kRideLufs, 5.0},
};

std::vector<float> monoOf(const std::vector<float>& stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

double rmsOf(const std::vector<float>& x) {
    double sum = 0;
    for (float s : x) sum += double(s) * s;
    return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

float peakOf(const std::vector<float>& x) {
    float p = 0;
    for (float s : x) p = std::max(p, std::abs(s));
    return p;
}

// Cuts the tail where it stays under kTrimDb against the peak (and at `maxSeconds`), with a
// raised-cosine fade over its last 10 ms (longer when a ring is cut short), and puts the lead
// silence in front.
void trim(std::vector<float>& stereo, double maxSeconds) {
    const float threshold = peakOf(stereo) * static_cast<float>(std::pow(10.0, kTrimDb / 20));
    size_t frames = stereo.size() / 2;
    size_t last = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (std::abs(stereo[2 * i]) > threshold || std::abs(stereo[2 * i + 1]) > threshold)
            last = i;
    }
    size_t end = last + 1;
    size_t fade = kRate / 100;
    const size_t cap = static_cast<size_t>(maxSeconds * kRate);
    if (end > cap) {
        end = cap;
        fade = kRate / 4;
    }
    fade = std::min(fade, end);
    stereo.resize(end * 2);
    for (size_t k = 0; k < fade; ++k) {
        const size_t i = end - 1 - k;
        const float gain = static_cast<float>(0.5 - 0.5 * std::cos(kPi * double(k) / double(fade)));
        stereo[2 * i] *= gain;
        stereo[2 * i + 1] *= gain;
    }
    stereo.insert(stereo.begin(), size_t(kLeadFrames) * 2, 0.0f);
}

// The source's own fade-in is the recording's; only the very first frames are eased in, so
// a sample that starts on a non-zero value does not click.
void easeIn(std::vector<float>& stereo) {
    const size_t ease = std::min<size_t>(24, stereo.size() / 2);
    for (size_t i = 0; i < ease; ++i) {
        const float gain = static_cast<float>(double(i) / double(ease));
        stereo[2 * i] *= gain;
        stereo[2 * i + 1] *= gain;
    }
}

}  // namespace

const std::vector<KitSoundEntry>& kitSoundTable() {
    return kSounds;
}

std::vector<KitSoundEntry> padSoundTable() {
    return {kSounds.begin(), kSounds.begin() + 10};
}

std::vector<int> findLayerStarts(SoundFontRender& render, int sourceNote) {
    std::vector<std::vector<float>> probes(128);
    std::vector<double> change(128, 1.0);
    for (int v = 1; v <= 127; ++v) {
        probes[v] = monoOf(render.note(sourceNote, v, kProbeSeconds));
        if (v > 1) change[v] = correlation(probes[v], probes[v - 1]);
    }
    // A layer starts where the waveform changes sharply: the lowest correlation of its
    // neighbourhood, well under kLayerChange.
    std::vector<int> starts = {1};
    for (int v = 2; v <= 127; ++v) {
        if (change[v] >= kLayerChange) continue;
        bool lowest = true;
        for (int w = std::max(2, v - 3); w <= std::min(127, v + 3); ++w)
            lowest &= w == v || change[w] > change[v];
        if (lowest) starts.push_back(v);
    }
    return starts;
}

std::string layerFileName(const std::string& file, int toVelocity, bool firm) {
    if (firm) return file;
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    return stem + "_v" + std::to_string(toVelocity) + extension;
}

RenderedSound renderKitSound(const KitSoundEntry& entry, SoundFontRender& render) {
    RenderedSound sound;
    const std::vector<int> starts = findLayerStarts(render, entry.sourceNote);
    const double renderSeconds = entry.maxSeconds + 1.0;
    for (size_t k = 0; k < starts.size(); ++k) {
        RenderedLayer layer;
        layer.fromVelocity = starts[k];
        layer.toVelocity = k + 1 < starts.size() ? starts[k + 1] - 1 : 127;
        const bool firm = layer.fromVelocity <= kFirmVelocity && kFirmVelocity <= layer.toVelocity;
        layer.file = layerFileName(entry.file, layer.toVelocity, firm);
        // The level of the source at the layer's lowest velocity against its top, over the
        // same sample: the gain a note between the two is interpolated from.
        const double top = rmsOf(render.note(entry.sourceNote, layer.toVelocity, kProbeSeconds));
        const double bottom =
            rmsOf(render.note(entry.sourceNote, layer.fromVelocity, kProbeSeconds));
        layer.fromGain = top > 0 ? bottom / top : 1.0;
        layer.clip.sampleRate = kRate;
        layer.clip.channels = 2;
        layer.clip.samples = render.note(entry.sourceNote, layer.toVelocity, renderSeconds);
        easeIn(layer.clip.samples);
        trim(layer.clip.samples, entry.maxSeconds);
        sound.layers.push_back(std::move(layer));
    }
    const auto firm = std::find_if(sound.layers.begin(), sound.layers.end(),
                                   [&](auto& l) { return l.file == entry.file; });
    if (firm == sound.layers.end() || peakOf(firm->clip.samples) <= 0) {
        sound.error = std::string(entry.file) + ": note " + std::to_string(entry.sourceNote) +
                      " of " + entry.soundFont + " plays nothing";
        sound.layers.clear();
        return sound;
    }
    // One gain for every layer sets the firm layer to the pad's loudness and keeps the
    // source's dynamics. A layer whose peak that gain would push over the ceiling is stored
    // lower and carries the difference as its playing gain, so no layer passes through a
    // limiter and each file keeps the full resolution.
    const double padGainDb =
        entry.firmLufs - measure::loudestMomentaryLufs(monoOf(firm->clip.samples), kRate);
    for (RenderedLayer& l : sound.layers) {
        const double storedDb =
            std::min(padGainDb, kPeakCeilingDb - 20 * std::log10(peakOf(l.clip.samples)));
        const auto gain = static_cast<float>(std::pow(10.0, storedDb / 20));
        for (float& s : l.clip.samples) s *= gain;
        l.playGain = std::pow(10.0, (padGainDb - storedDb) / 20);
        l.lufs = measure::loudestMomentaryLufs(monoOf(l.clip.samples), kRate);
        l.peak = peakOf(l.clip.samples);
        l.clip.title = entry.file;
    }
    return sound;
}

std::string soundTableHeader() {
    return "# The kit's sounds, one line per velocity layer:\n"
           "#   layer PAD NOTE CHOKE FROM TO FROMGAIN FILE GAIN [FILE GAIN]\n"
           "# NOTE 0 is the pad's own sound. CHOKE: - none, rings (a closing sound of the pad\n"
           "# cuts it), closes. FROMGAIN: the level at velocity FROM against TO. The takes are\n"
           "# played in turn, each at its GAIN.\n"
           "firm " +
           std::to_string(kFirmVelocity) + "\n";
}

std::string soundTableLines(const KitSoundEntry& entry, const RenderedSound& sound) {
    const char* choke = entry.choke == Choke::rings    ? "rings"
                        : entry.choke == Choke::closes ? "closes"
                                                       : "-";
    std::string lines;
    for (size_t k = 0; k < sound.layers.size(); ++k) {
        const RenderedLayer& layer = sound.layers[k];
        char line[256];
        std::snprintf(line, sizeof line, "layer %d %d %s %d %d %.4f %s %.4f", entry.pad, entry.note,
                      choke, layer.fromVelocity, layer.toVelocity, layer.fromGain,
                      layer.file.c_str(), layer.playGain);
        lines += line;
        if (sound.layers.size() > 1) {
            // The neighbour above (the one below for the top layer), set to this layer's level.
            const RenderedLayer& other = sound.layers[k + 1 < sound.layers.size() ? k + 1 : k - 1];
            // Never above the layer's own peak: a soft neighbour lifted to a hard layer's level
            // must not clip.
            const double heard = layer.lufs + 20 * std::log10(layer.playGain);
            const double match = std::pow(10.0, (heard - other.lufs) / 20);
            const double peakRoom =
                layer.playGain * double(layer.peak) / std::max(1e-9, double(other.peak));
            std::snprintf(line, sizeof line, " %s %.4f", other.file.c_str(),
                          std::min(match, peakRoom));
            lines += line;
        }
        lines += "\n";
    }
    return lines;
}

}  // namespace assetgen
