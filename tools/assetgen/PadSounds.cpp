#include "PadSounds.h"

#include <algorithm>
#include <cmath>

#include "SoundMeasures.h"
#include "Synth.h"

namespace assetgen {

namespace {

using namespace synth;
using BQ = Biquad::Kind;

constexpr int kRate = 48000;

AudioClip clipOf(double seconds) {
    AudioClip clip;
    clip.sampleRate = kRate;
    clip.channels = 1;
    clip.samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
    return clip;
}

// A fast attack (about a millisecond) that keeps the very first samples at zero.
double attack(double t, double seconds = 0.0008) {
    return t >= seconds ? 1.0 : t / seconds;
}

// How one take of a pad differs from the first: a touch of pitch (on drums only: a cymbal's
// ring does not change pitch from hit to hit), ring length and brightness, and its own noise.
struct Take {
    double pitch = 1;  // frequency factor
    double decay = 1;  // ring-length factor
    double tone = 1;   // filter-frequency factor (brightness)
    uint32_t seed = 0;
};

Take takeOf(int variant, uint32_t seed) {
    static const Take kTakes[] = {{1.000, 1.00, 1.00, 0},
                                  {1.007, 0.95, 1.03, 0},
                                  {0.994, 1.04, 0.97, 0},
                                  {1.003, 0.97, 1.015, 0}};
    Take take = kTakes[std::clamp(variant, 0, kPadSoundVariants - 1)];
    take.seed = seed + 0x9E37u * static_cast<uint32_t>(variant);
    return take;
}

// The loudest peak a sound may reach after encoding stays clear of -1 dBFS.
constexpr double kPeakCeilingDb = -1.6;

// Finishing: DC blocked, 1 ms fade-in, the last `fadeSeconds` faded to zero, set to
// `targetLufs` with its peaks softly held under the ceiling, and 2 ms of silence in front: the
// codec smears a sharp attack over its first samples, and the silence keeps that smear off the
// very start of the file.
AudioClip finish(AudioClip clip, double fadeSeconds, double targetLufs) {
    Biquad dc(BQ::HighPass, kRate, 25, 0.7);
    for (float& s : clip.samples) s = static_cast<float>(dc.process(s));
    finishClip(clip.samples, 1, kRate / 1000, static_cast<int>(fadeSeconds * kRate), -6.0);
    const double ceiling = std::pow(10.0, kPeakCeilingDb / 20);
    auto peak = [&clip] {
        float p = 0;
        for (float s : clip.samples) p = std::max(p, std::abs(s));
        return double(p);
    };
    // Gain to the target; where that pushes a peak over the ceiling, a soft knee rounds it off
    // and the next pass makes up the loudness the knee took.
    for (int pass = 0; pass < 4; ++pass) {
        const double lufs = measure::loudestMomentaryLufs(clip.samples, kRate);
        const float gain = static_cast<float>(std::pow(10.0, (targetLufs - lufs) / 20));
        for (float& s : clip.samples) s *= gain;
        if (peak() <= ceiling) break;
        for (float& s : clip.samples) s = static_cast<float>(ceiling * std::tanh(s / ceiling));
    }
    if (const double p = peak(); p > ceiling) {
        for (float& s : clip.samples) s = static_cast<float>(s * ceiling / p);
    }
    clip.samples.insert(clip.samples.begin(), kRate / 500, 0.0f);
    return clip;
}

// Target loudness of each kind of pad, LUFS (loudest 400 ms, K-weighted).
constexpr double kKickLufs = -13.0;
constexpr double kSnareLufs = -13.0;
constexpr double kTomLufs = -14.5;
constexpr double kHatLufs = -16.5;
constexpr double kRideLufs = -16.6;
constexpr double kCrashLufs = -16.0;

// Pitched drum: a falling sine with two overtones and a stick noise, softly saturated.
AudioClip drum(double f0, double decay, double seconds, double sweep, uint32_t seed, int variant) {
    const Take take = takeOf(variant, seed);
    f0 *= take.pitch;
    decay *= take.decay;
    AudioClip clip = clipOf(seconds);
    Noise noise(take.seed);
    Biquad stick(BQ::BandPass, kRate, (1400 + f0 * 2) * take.tone, 0.9);
    Biquad air(BQ::LowPass, kRate, 5200 * take.tone, 0.7);
    double p1 = 0, p2 = 0, p3 = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double bend = 1 + sweep * std::exp(-t / 0.035);
        p1 += f0 * bend / kRate;
        p2 += f0 * 1.58 * bend / kRate;
        p3 += f0 * 2.24 * bend / kRate;
        double y = std::sin(kTwoPi * p1) * std::exp(-t / decay);
        y += 0.28 * std::sin(kTwoPi * p2) * std::exp(-t / (decay * 0.45));
        y += 0.12 * std::sin(kTwoPi * p3) * std::exp(-t / (decay * 0.25));
        y += 0.45 * stick.process(noise.next()) * std::exp(-t / 0.012);
        y += 0.05 * air.process(noise.next()) * std::exp(-t / (decay * 0.3));
        clip.samples[i] = static_cast<float>(std::tanh(1.4 * y * attack(t)) / std::tanh(1.4));
    }
    return clip;
}

// A tight bass drum: the beater's click, a punch that falls from about 150 Hz, and a body that
// has died away by about 300 ms.
AudioClip kick(int variant) {
    const Take take = takeOf(variant, 0x4B1C);
    AudioClip clip = clipOf(0.55);
    Noise noise(take.seed);
    Biquad beater(BQ::BandPass, kRate, 3400 * take.tone, 0.9);
    Biquad thump(BQ::LowPass, kRate, 900, 0.7);
    double phase = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = take.pitch * (50 + 110 * std::exp(-t / 0.028));
        phase += f / kRate;
        // The body rings for a short while, then a gate closes it off between 200 and 320 ms.
        const double gate = t < 0.2    ? 1.0
                            : t > 0.32 ? 0.0
                                       : 0.5 + 0.5 * std::cos(kPi * (t - 0.2) / 0.12);
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / (0.085 * take.decay)) * gate;
        const double punch = 0.35 * thump.process(noise.next()) * std::exp(-t / 0.012);
        const double click = 0.5 * beater.process(noise.next()) * std::exp(-t / 0.004) +
                             0.2 * std::sin(kTwoPi * 2600 * take.tone * t) * std::exp(-t / 0.0025);
        const double y = std::tanh(2.2 * (body + punch)) / std::tanh(2.2) + click;
        clip.samples[i] = static_cast<float>(y * attack(t, 0.0006));
    }
    return finish(clip, 0.15, kKickLufs);
}

// Snare: the head's two modes, the wires' rattle and the stick's crack, driven a little so the
// crack does not stand far above the body.
AudioClip snare(int variant) {
    const Take take = takeOf(variant, 0x5A4E);
    AudioClip clip = clipOf(0.8);
    Noise noise(take.seed);
    Biquad lowCut(BQ::HighPass, kRate, 1500 * take.tone, 0.7);
    Biquad highCut(BQ::LowPass, kRate, 9000 * take.tone, 0.7);
    Biquad wires(BQ::BandPass, kRate, 4800 * take.tone, 1.0);
    Biquad crack(BQ::HighPass, kRate, 2500 * take.tone, 0.7);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double bend = 1 + 0.25 * std::exp(-t / 0.010);
        p1 += 190 * take.pitch * bend / kRate;
        p2 += 335 * take.pitch * bend / kRate;
        const double tone = 0.85 * std::sin(kTwoPi * p1) * std::exp(-t / 0.07) +
                            0.45 * std::sin(kTwoPi * p2) * std::exp(-t / 0.045);
        const double n = noise.next();
        const double shell =
            highCut.process(lowCut.process(n)) * std::exp(-t / (0.12 * take.decay));
        const double rattle = wires.process(n) * std::exp(-t / (0.17 * take.decay));
        const double stick = crack.process(n) * std::exp(-t / 0.002);
        const double y = tone + 1.1 * shell + 0.9 * rattle + 0.35 * stick;
        clip.samples[i] = static_cast<float>(std::tanh(1.8 * y * attack(t)) / std::tanh(1.8));
    }
    return finish(clip, 0.25, kSnareLufs);
}

AudioClip tomHigh(int variant) {
    return finish(drum(196, 0.30, 1.3, 0.32, 0x7001, variant), 0.35, kTomLufs);
}
AudioClip tomMid(int variant) {
    return finish(drum(158, 0.34, 1.45, 0.30, 0x7002, variant), 0.4, kTomLufs);
}
AudioClip tomLow(int variant) {
    return finish(drum(126, 0.40, 1.7, 0.28, 0x7003, variant), 0.45, kTomLufs);
}
AudioClip floorTom(int variant) {
    return finish(drum(90, 0.50, 2.1, 0.25, 0x7004, variant), 0.55, kTomLufs);
}

// Metallic ring: a bank of square waves at inharmonic ratios, as cymbals and hats have.
class MetalBank {
  public:
    MetalBank(double base, const std::vector<double>& ratios) {
        for (double r : ratios) {
            m_freqs.push_back(base * r);
            m_osc.emplace_back(Oscillator::Shape::Square, r * 0.37 - std::floor(r * 0.37));
        }
    }
    double next() {
        double y = 0;
        for (size_t i = 0; i < m_osc.size(); ++i) y += m_osc[i].next(m_freqs[i], kRate);
        return y / m_osc.size();
    }

  private:
    std::vector<double> m_freqs;
    std::vector<Oscillator> m_osc;
};

const std::vector<double> kMetalRatios = {1.0, 1.483, 1.800, 2.546, 2.630, 3.897};

// Open hi-hat: two plates ringing against each other. Each plate has its own inharmonic ring
// with a body in the low kilohertz; noise and the plates' upper partials give the sizzle above.
AudioClip openHiHat(int variant) {
    const Take take = takeOf(variant, 0x4848);
    AudioClip clip = clipOf(1.5);
    Noise noise(take.seed);
    MetalBank top(405, kMetalRatios);
    MetalBank bottom(433, {1.0, 1.37, 1.72, 2.21, 2.83, 3.61});
    Biquad bodyLow(BQ::HighPass, kRate, 2200 * take.tone, 0.7);
    Biquad bodyLow2(BQ::HighPass, kRate, 2200 * take.tone, 0.7);
    Biquad bodyPeak(BQ::Peak, kRate, 3200 * take.tone, 0.9, 5);
    Biquad sizzleHigh(BQ::HighPass, kRate, 6500 * take.tone, 0.7);
    Biquad sizzleLow(BQ::LowPass, kRate, 14000, 0.7);
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double plates = 0.6 * top.next() + 0.5 * bottom.next();
        const double body = bodyPeak.process(bodyLow2.process(bodyLow.process(plates)));
        const double sizzle =
            sizzleLow.process(sizzleHigh.process(0.5 * plates + 0.6 * noise.next()));
        // A sharp "chick" as the stick meets the top hat, then the open wash.
        const double wash = std::exp(-t / (0.34 * take.decay));
        const double env = wash * (0.55 + 0.45 * std::exp(-t / 0.015));
        clip.samples[i] = static_cast<float>((0.9 * body + sizzle) * env * attack(t, 0.001));
    }
    return finish(clip, 0.45, kHatLufs);
}

AudioClip ride(int variant) {
    const Take take = takeOf(variant, 0x52D3);
    AudioClip clip = clipOf(5.0);
    Noise noise(take.seed);
    MetalBank metal(402, {1.0, 1.31, 1.71, 2.12, 2.59, 3.37});
    Biquad washHigh(BQ::HighPass, kRate, 5200 * take.tone, 0.7);
    Biquad washBody(BQ::Peak, kRate, 7500 * take.tone, 0.8, 6);
    Biquad tickHigh(BQ::HighPass, kRate, 3500 * take.tone, 0.7);
    // Bell: inharmonic partials, higher ones dying sooner.
    const double bellBase = 612;
    const std::vector<double> ratios = {1.0, 1.506, 2.241, 2.762, 3.413, 4.071, 5.43};
    const std::vector<double> gains = {0.50, 0.38, 0.30, 0.20, 0.16, 0.10, 0.06};
    std::vector<double> phase(ratios.size(), 0.0);
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        double bell = 0;
        for (size_t k = 0; k < ratios.size(); ++k) {
            phase[k] += bellBase * ratios[k] / kRate;
            bell += gains[k] * std::sin(kTwoPi * phase[k]) *
                    std::exp(-t / (1.9 * take.decay / (1 + 0.35 * k)));
        }
        const double wash =
            washBody.process(washHigh.process(0.6 * metal.next() + 0.5 * noise.next())) *
            std::exp(-t / (1.5 * take.decay));
        const double tick = tickHigh.process(noise.next()) * std::exp(-t / 0.006);
        clip.samples[i] = static_cast<float>((0.55 * bell + 0.65 * wash + 0.5 * tick) * attack(t));
    }
    return finish(clip, 1.2, kRideLufs);
}

// Crash: loudest the moment it is struck, a bright splash that settles into a long wash.
AudioClip crash(double base, double highPass, double lowPass, double decay, double seconds,
                uint32_t seed, int variant) {
    const Take take = takeOf(variant, seed);
    decay *= take.decay;
    AudioClip clip = clipOf(seconds);
    Noise noise(take.seed);
    MetalBank metal(base, kMetalRatios);
    MetalBank metal2(base * 1.37, {1.0, 1.21, 1.62, 2.03, 2.41, 3.13});
    Biquad high(BQ::HighPass, kRate, highPass * take.tone, 0.7);
    Biquad low(BQ::LowPass, kRate, lowPass * take.tone, 0.7);
    Biquad shine(BQ::Peak, kRate, highPass * 2.2 * take.tone, 1.0, 5);
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        // A slow shimmer as the cymbal wobbles after the hit; it only ever dips the level, and
        // grows in as the splash fades, so nothing rises above the strike.
        const double shimmer =
            1 - 0.10 * (0.5 - 0.5 * std::cos(kTwoPi * 5.3 * t)) * std::min(1.0, t * 3);
        const double source = 0.7 * noise.next() + 0.45 * metal.next() + 0.3 * metal2.next();
        const double body = shine.process(low.process(high.process(source)));
        const double env = 0.40 * std::exp(-t / 0.03) + 0.25 * std::exp(-t / 0.15) +
                           0.30 * std::exp(-t / decay) + 0.05 * std::exp(-t / (decay * 2.2));
        clip.samples[i] = static_cast<float>(body * env * shimmer * attack(t, 0.0008));
    }
    return finish(clip, 1.0, kCrashLufs);
}

AudioClip crashRight(int variant) {
    return crash(420, 3400, 13000, 0.85, 4.0, 0xC4A1, variant);
}
AudioClip crashLeft(int variant) {
    return crash(355, 2500, 9000, 1.15, 4.5, 0xC4A2, variant);
}

const std::vector<PadSoundEntry> kPadSounds = {
    {"kick.ogg", kick},         {"tom2.ogg", tomMid}, {"floor.ogg", floorTom},
    {"tom1.ogg", tomHigh},      {"snare.ogg", snare}, {"tom3.ogg", tomLow},
    {"openhh.ogg", openHiHat},  {"ride.ogg", ride},   {"crash2.ogg", crashLeft},
    {"crash1.ogg", crashRight},
};

}  // namespace

const std::vector<PadSoundEntry>& padSoundTable() {
    return kPadSounds;
}

std::string padSoundVariantFile(const std::string& file, int variant) {
    if (variant <= 0) return file;
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    return stem + "_" + std::to_string(variant + 1) + extension;
}

}  // namespace assetgen
