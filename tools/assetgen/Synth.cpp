/*
 * Supplies the sine table, the pan law and the final pass over a clip. finishClip works in place
 * on interleaved samples, and its order matters: the offset goes before the fades so that the ends
 * reach zero, and scaling comes last because both earlier steps change the peak.
 */
#include "Synth.h"

#include <algorithm>

namespace assetgen::synth {

const double* sineTable() {
    static const std::vector<double> table = [] {
        // The extra entry lets interpolation read index + 1 from the last slot.
        std::vector<double> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i) t[i] = std::sin(kTwoPi * i / kSineTableSize);
        return t;
    }();
    return table.data();
}

PanGains panGains(double pan) {
    // Maps -1..1 to 0..90 degrees, so the squared gains sum to 1; centre gives 0.707 on both
    // sides.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
    return {std::cos(angle), std::sin(angle)};
}

void finishClip(std::vector<float>& samples, int channels, int fadeInSamples, int fadeOutSamples,
                double peakDb) {
    const size_t frames = samples.size() / channels;
    if (frames == 0) return;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) sum += samples[i * channels + c];
        const double mean = sum / frames;
        for (size_t i = 0; i < frames; ++i) samples[i * channels + c] -= static_cast<float>(mean);
    }
    const size_t in = std::min<size_t>(fadeInSamples, frames);
    const size_t out = std::min<size_t>(fadeOutSamples, frames);
    for (size_t i = 0; i < frames; ++i) {
        double gain = 1;
        if (i < in) gain *= 0.5 - 0.5 * std::cos(kPi * i / in);
        const size_t fromEnd = frames - 1 - i;
        if (fromEnd < out) gain *= 0.5 - 0.5 * std::cos(kPi * fromEnd / out);
        for (int c = 0; c < channels; ++c) samples[i * channels + c] *= static_cast<float>(gain);
    }
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // A silent clip has no peak to divide by and stays silent.
    if (peak <= 0) return;
    const float scale = static_cast<float>(std::pow(10.0, peakDb / 20) / peak);
    for (float& s : samples) s *= scale;
}

}  // namespace assetgen::synth
