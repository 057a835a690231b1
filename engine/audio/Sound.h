#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A decoded sound effect at the device rate: interleaved float samples, one or two channels.
// Immutable once built, so the audio thread reads it without locks; shared as
// std::shared_ptr<const Sound>, whose last reference is always dropped off the audio thread.

namespace engine {

class Sound {
  public:
    // Takes interleaved samples of `channelCount` (1 or 2) channels.
    Sound(std::vector<float> samples, int channelCount)
        : m_samples(std::move(samples)), m_channelCount(channelCount) {}

    int channelCount() const { return m_channelCount; }
    int64_t frameCount() const { return static_cast<int64_t>(m_samples.size()) / m_channelCount; }
    // Interleaved samples, frameCount() * channelCount() of them.
    const float* samples() const { return m_samples.data(); }

  private:
    std::vector<float> m_samples;
    int m_channelCount;
};

}  // namespace engine
