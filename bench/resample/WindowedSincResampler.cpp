/*
 * Converts interleaved float audio between sample rates by weighting nearby input frames with a
 * windowed sinc. The constructor tabulates the kernel once; process and finish both run produce,
 * which reads weights through kernel and appends output. Absolute frame counters carry the
 * position across calls, so finish belongs after the last process call.
 */
#include "WindowedSincResampler.h"

#include <cmath>
#include <numbers>

namespace bench {

namespace {
constexpr int kTapsPerSide = 16;  // at the narrower of the two bandwidths
constexpr int kTableStepsPerUnit = 512;
constexpr double kBandwidth = 0.95;  // keeps the transition band below Nyquist
}  // namespace

WindowedSincResampler::WindowedSincResampler(int inputRate, int outputRate, int channelCount)
    : m_inputRate(inputRate), m_outputRate(outputRate), m_channelCount(channelCount) {
    // Downsampling lowers the cutoff to the output's band: 96000 to 48000 gives 0.475, while
    // upsampling stays at 0.95.
    m_cutoff = kBandwidth * std::min(1.0, static_cast<double>(outputRate) / inputRate);
    // A lower cutoff stretches the sinc, so the reach grows with it: 17 frames a side at 0.95, 34
    // at 0.475.
    m_halfWidth = static_cast<int>(std::ceil(kTapsPerSide / m_cutoff));
    const int steps = m_halfWidth * kTableStepsPerUnit;
    // One extra entry for the end point and one past it, so interpolating at exactly m_halfWidth
    // stays in bounds.
    m_table.resize(static_cast<std::size_t>(steps) + 2);
    m_weights.resize(static_cast<std::size_t>(2 * m_halfWidth));
    for (int i = 0; i <= steps + 1; ++i) {
        const double u = static_cast<double>(i) / kTableStepsPerUnit;
        const double r = std::min(1.0, u / m_halfWidth);
        const double blackman = 0.42 + 0.5 * std::cos(std::numbers::pi * r) +
                                0.08 * std::cos(2.0 * std::numbers::pi * r);
        const double arg = std::numbers::pi * m_cutoff * u;
        const double sinc = u == 0.0 ? 1.0 : std::sin(arg) / arg;
        // Scaling by the cutoff offsets the wider sinc, keeping the gain near one.
        m_table[i] = static_cast<float>(m_cutoff * sinc * blackman);
    }
}

int64_t WindowedSincResampler::outputLength(int64_t inputFrames, int inputRate, int outputRate) {
    // Rounds up in integers: 1 frame from 22050 to 48000 gives 70049 / 22050 = 3.
    return (inputFrames * outputRate + inputRate - 1) / inputRate;
}

float WindowedSincResampler::kernel(double x) const {
    const double position = std::abs(x) * kTableStepsPerUnit;
    const auto index = static_cast<std::size_t>(position);
    if (index + 1 >= m_table.size()) return 0.0f;
    const auto fraction = static_cast<float>(position - static_cast<double>(index));
    return m_table[index] + (m_table[index + 1] - m_table[index]) * fraction;
}

void WindowedSincResampler::process(const float* frames, int64_t frameCount,
                                    std::vector<float>& out) {
    m_history.insert(m_history.end(), frames, frames + frameCount * m_channelCount);
    m_inputFrames += frameCount;
    produce(out, false);
}

void WindowedSincResampler::finish(std::vector<float>& out) {
    produce(out, true);
}

void WindowedSincResampler::produce(std::vector<float>& out, bool flushing) {
    const int taps = 2 * m_halfWidth;
    float* weight = m_weights.data();
    const int64_t total =
        outputLength(m_inputFrames, static_cast<int>(m_inputRate), static_cast<int>(m_outputRate));
    while (m_outputFrames < total) {
        // Recomputed from the frame count, so no rounding error builds up. From 44100 to 48000,
        // output frame 2 gives 88200: center 1, fraction 0.8375.
        const int64_t numerator = m_outputFrames * m_inputRate;
        const int64_t center = numerator / m_outputRate;
        // The last tap is center + m_halfWidth; until that frame arrives the output must wait, or
        // piece sizes would change the result.
        if (!flushing && center + m_halfWidth >= m_inputFrames) break;
        const double fraction =
            static_cast<double>(numerator % m_outputRate) / static_cast<double>(m_outputRate);
        const int64_t first = center - m_halfWidth + 1;
        for (int t = 0; t < taps; ++t)
            weight[t] = kernel(static_cast<double>(first + t - center) - fraction);
        for (int c = 0; c < m_channelCount; ++c) {
            float sum = 0.0f;
            for (int t = 0; t < taps; ++t) {
                const int64_t index = first + t;
                // Taps before the start or past the end count as silence.
                if (index < 0 || index >= m_inputFrames) continue;
                sum += m_history[static_cast<std::size_t>(
                           (index - m_historyStart) * m_channelCount + c)] *
                       weight[t];
            }
            out.push_back(sum);
        }
        ++m_outputFrames;
    }
    // Drop the input no later output frame can reach; in large steps, to keep erase cheap.
    const int64_t nextFirst = m_outputFrames * m_inputRate / m_outputRate - m_halfWidth + 1;
    // Negative near the start, where taps still reach before frame 0.
    const int64_t dead = nextFirst - m_historyStart;
    if (dead > 4096) {
        m_history.erase(m_history.begin(), m_history.begin() + dead * m_channelCount);
        m_historyStart += dead;
    }
}

}  // namespace bench
