/*
 * Wraps one libsoxr stream whose handle keeps the filter's state between calls, so the blocks of a
 * stream must go through process in order, followed by drain until it returns 0. Counts are in
 * frames throughout, while the buffer pointers advance by frames times channels. resampleWhole
 * runs the same process and drain pair over a complete buffer, sized up front by outputLength.
 */
#include "engine/audio/Resampler.h"

#include <soxr.h>

#include <algorithm>

namespace engine {

Resampler::Resampler(int inputRate, int outputRate, int channelCount)
    : m_channelCount(std::max(channelCount, 1)) {
    // Leaves the handle null, the state that process and drain check for before they touch
    // libsoxr.
    if (inputRate <= 0 || outputRate <= 0) return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(inputRate, outputRate, static_cast<unsigned>(m_channelCount), &error, &io,
                         &quality, &runtime);
    if (error) {
        soxr_delete(m_soxr);
        m_soxr = nullptr;
    }
}

Resampler::~Resampler() {
    soxr_delete(m_soxr);
}

Resampler::Step Resampler::process(const float* frames, int64_t frameCount, float* out,
                                   int64_t capacity) {
    Step step;
    if (!m_soxr) {
        // Reports all input as taken, so a caller that loops until its frames are used up still
        // finishes.
        step.framesTaken = std::max<int64_t>(frameCount, 0);
        return step;
    }
    // libsoxr may stop short of both ends in one call; go on until one of them is reached.
    while (step.framesTaken < frameCount && step.framesMade < capacity) {
        size_t taken = 0, made = 0;
        soxr_process(m_soxr, frames + step.framesTaken * m_channelCount,
                     static_cast<size_t>(frameCount - step.framesTaken), &taken,
                     out + step.framesMade * m_channelCount,
                     static_cast<size_t>(capacity - step.framesMade), &made);
        step.framesTaken += static_cast<int64_t>(taken);
        step.framesMade += static_cast<int64_t>(made);
        // Neither side moved, so repeating the call with the same arguments could loop forever.
        if (taken == 0 && made == 0) break;
    }
    return step;
}

int64_t Resampler::drain(float* out, int64_t capacity) {
    if (!m_soxr) return 0;
    int64_t made = 0;
    while (made < capacity) {
        size_t got = 0;
        // The null input tells libsoxr that the stream has ended; it then hands out what its
        // filter still holds, and no more input may follow.
        soxr_process(m_soxr, nullptr, 0, nullptr, out + made * m_channelCount,
                     static_cast<size_t>(capacity - made), &got);
        if (got == 0) break;
        made += static_cast<int64_t>(got);
    }
    return made;
}

int64_t Resampler::outputLength(int64_t inputFrames, int inputRate, int outputRate) {
    // Adding half the divisor rounds to nearest in integers: 100 frames from 44100 to 48000 give
    // (9600000 + 44100) / 88200 = 109, for an exact 108.84.
    return (2 * inputFrames * outputRate + inputRate) / (2 * static_cast<int64_t>(inputRate));
}

std::vector<float> resampleWhole(const std::vector<float>& frames, int channelCount, int inputRate,
                                 int outputRate) {
    const auto inputFrames = static_cast<int64_t>(frames.size()) / channelCount;
    const int64_t length = Resampler::outputLength(inputFrames, inputRate, outputRate);
    std::vector<float> out(static_cast<size_t>(length * channelCount));
    Resampler resampler(inputRate, outputRate, channelCount);
    const Resampler::Step step = resampler.process(frames.data(), inputFrames, out.data(), length);
    int64_t made = step.framesMade;
    made += resampler.drain(out.data() + made * channelCount, length - made);
    // Trims to what was really made; empty if libsoxr could not create the stream.
    out.resize(static_cast<size_t>(made * channelCount));
    return out;
}

}  // namespace engine
