#include "PadSounds.h"

#include <algorithm>
#include <cmath>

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

// Finishing: DC blocked, 1 ms fade-in, the last `fadeSeconds` faded to zero, peak set, and
// 2 ms of silence in front: the codec smears a sharp attack over its first samples, and the
// silence keeps that smear off the very start of the file.
AudioClip finish(AudioClip clip, double fadeSeconds, double peakDb) {
    Biquad dc(BQ::HighPass, kRate, 25, 0.7);
    for (float& s : clip.samples) s = static_cast<float>(dc.process(s));
    finishClip(clip.samples, 1, kRate / 1000, static_cast<int>(fadeSeconds * kRate), peakDb);
    clip.samples.insert(clip.samples.begin(), kRate / 500, 0.0f);
    return clip;
}

// Pitched drum: a falling sine with two overtones and a stick noise, softly saturated.
AudioClip drum(double f0, double decay, double seconds, double sweep, uint32_t seed) {
    AudioClip clip = clipOf(seconds);
    Noise noise(seed);
    Biquad stick(BQ::BandPass, kRate, 1400 + f0 * 2, 0.9);
    Biquad air(BQ::LowPass, kRate, 5200, 0.7);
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

AudioClip kick() {
    AudioClip clip = clipOf(1.2);
    Noise noise(0x4B1C);
    Biquad beater(BQ::BandPass, kRate, 3200, 0.8);
    double phase = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = 46 + 124 * std::exp(-t / 0.042);
        phase += f / kRate;
        double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.24);
        body = std::tanh(1.8 * body) / std::tanh(1.8);
        const double click = 0.55 * beater.process(noise.next()) * std::exp(-t / 0.005) +
                             0.25 * std::sin(kTwoPi * 2600 * t) * std::exp(-t / 0.003);
        clip.samples[i] = static_cast<float>((0.95 * body + click) * attack(t, 0.0006));
    }
    return finish(clip, 0.3, -2.0);
}

AudioClip snare() {
    AudioClip clip = clipOf(0.9);
    Noise noise(0x5A4E);
    Biquad lowCut(BQ::HighPass, kRate, 1600, 0.7);
    Biquad highCut(BQ::LowPass, kRate, 9500, 0.7);
    Biquad wires(BQ::BandPass, kRate, 5200, 1.2);
    Biquad crack(BQ::HighPass, kRate, 3000, 0.7);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double bend = 1 + 0.2 * std::exp(-t / 0.012);
        p1 += 185 * bend / kRate;
        p2 += 332 * bend / kRate;
        const double tone = 0.55 * std::sin(kTwoPi * p1) * std::exp(-t / 0.055) +
                            0.30 * std::sin(kTwoPi * p2) * std::exp(-t / 0.035);
        const double n = noise.next();
        const double shell = highCut.process(lowCut.process(n)) * std::exp(-t / 0.13);
        const double rattle = wires.process(n) * std::exp(-t / 0.2);
        const double stick = crack.process(n) * std::exp(-t / 0.0025);
        clip.samples[i] =
            static_cast<float>((tone + 0.75 * shell + 0.45 * rattle + 0.5 * stick) * attack(t));
    }
    return finish(clip, 0.28, -2.0);
}

AudioClip tomHigh() {
    return finish(drum(196, 0.30, 1.3, 0.32, 0x7001), 0.35, -2.5);
}
AudioClip tomMid() {
    return finish(drum(158, 0.34, 1.45, 0.30, 0x7002), 0.4, -2.5);
}
AudioClip tomLow() {
    return finish(drum(126, 0.40, 1.7, 0.28, 0x7003), 0.45, -2.5);
}
AudioClip floorTom() {
    return finish(drum(90, 0.50, 2.1, 0.25, 0x7004), 0.55, -2.5);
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

AudioClip openHiHat() {
    AudioClip clip = clipOf(1.6);
    Noise noise(0x4848);
    MetalBank metal(318, kMetalRatios);
    Biquad band(BQ::BandPass, kRate, 10000, 0.7);
    Biquad high1(BQ::HighPass, kRate, 7000, 0.7);
    Biquad high2(BQ::HighPass, kRate, 8000, 0.7);
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double ring = high1.process(band.process(metal.next()));
        const double hiss = high2.process(noise.next());
        // A sharp "chick" as the stick meets the top hat, then the open wash.
        const double env = std::exp(-t / 0.36) * (0.5 + 0.5 * std::exp(-t / 0.018));
        clip.samples[i] = static_cast<float>((ring + 0.55 * hiss) * env * attack(t, 0.001));
    }
    return finish(clip, 0.45, -5.0);
}

AudioClip ride() {
    AudioClip clip = clipOf(5.0);
    Noise noise(0x52D3);
    MetalBank metal(402, {1.0, 1.31, 1.71, 2.12, 2.59, 3.37});
    Biquad washHigh(BQ::HighPass, kRate, 5200, 0.7);
    Biquad washBody(BQ::Peak, kRate, 7500, 0.8, 6);
    Biquad tickHigh(BQ::HighPass, kRate, 3500, 0.7);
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
            bell += gains[k] * std::sin(kTwoPi * phase[k]) * std::exp(-t / (1.9 / (1 + 0.35 * k)));
        }
        const double wash =
            washBody.process(washHigh.process(0.6 * metal.next() + 0.5 * noise.next())) *
            std::exp(-t / 1.5);
        const double tick = tickHigh.process(noise.next()) * std::exp(-t / 0.006);
        clip.samples[i] = static_cast<float>((0.55 * bell + 0.65 * wash + 0.5 * tick) * attack(t));
    }
    return finish(clip, 1.2, -6.0);
}

AudioClip crash(double base, double highPass, double lowPass, double decay, double seconds,
                uint32_t seed, double peakDb) {
    AudioClip clip = clipOf(seconds);
    Noise noise(seed);
    MetalBank metal(base, kMetalRatios);
    MetalBank metal2(base * 1.37, {1.0, 1.21, 1.62, 2.03, 2.41, 3.13});
    Biquad high(BQ::HighPass, kRate, highPass, 0.7);
    Biquad low(BQ::LowPass, kRate, lowPass, 0.7);
    Biquad shine(BQ::Peak, kRate, highPass * 2.2, 1.0, 5);
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = double(i) / kRate;
        // A slow shimmer, as the cymbal wobbles after the hit.
        const double shimmer = 1 + 0.12 * std::sin(kTwoPi * 5.3 * t) * std::min(1.0, t * 4);
        const double source = 0.7 * noise.next() + 0.45 * metal.next() + 0.3 * metal2.next();
        const double body = shine.process(low.process(high.process(source)));
        const double env = 0.75 * std::exp(-t / decay) + 0.25 * std::exp(-t / (decay * 2.2));
        const double bloom =
            1 - 0.5 * std::exp(-t / 0.02);  // a crash swells a moment after the hit
        clip.samples[i] = static_cast<float>(body * env * bloom * shimmer * attack(t, 0.0015));
    }
    return finish(clip, 1.0, peakDb);
}

AudioClip crashRight() {
    return crash(420, 3400, 13000, 0.85, 4.0, 0xC4A1, -4.5);
}
AudioClip crashLeft() {
    return crash(355, 2500, 9000, 1.15, 4.5, 0xC4A2, -4.5);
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

}  // namespace assetgen
