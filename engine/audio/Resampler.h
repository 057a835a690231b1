#pragma once

#include <cstdint>
#include <vector>

// Converts interleaved float audio from one sample rate to another through libsoxr at its high
// quality (20-bit precision, linear phase, band-limited to the lower of the two rates), with
// its delay taken out: an input frame at t seconds comes out at t seconds. Streaming in bounded
// steps: a call makes at most the output frames it is given room for, whatever the two rates
// are, so no buffer grows with the ratio. Not for the audio thread (libsoxr allocates); one
// instance per stream, one thread at a time.

typedef struct soxr* soxr_t;

namespace engine {

class Resampler {
  public:
    // Rates must be positive; a resampler libsoxr cannot make takes input and makes nothing.
    Resampler(int inputRate, int outputRate, int channelCount);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    struct Step {
        int64_t framesTaken = 0;  // input frames consumed
        int64_t framesMade = 0;   // output frames written
    };
    // Takes input frames and writes at most `capacity` output frames to `out`. Takes them all
    // unless the output fills first; then call again with the frames not taken.
    Step process(const float* frames, int64_t frameCount, float* out, int64_t capacity);
    // Ends the input (as if followed by silence) and writes at most `capacity` of the output
    // frames still due; returns how many, 0 once all are out. The whole output is then
    // outputLength(inputFrames) frames long.
    int64_t drain(float* out, int64_t capacity);

    // Output frames that `inputFrames` input frames give in total: the nearest whole number.
    static int64_t outputLength(int64_t inputFrames, int inputRate, int outputRate);

  private:
    soxr_t m_soxr = nullptr;
    int m_channelCount;
};

// Resamples a whole buffer of interleaved frames in one go.
std::vector<float> resampleWhole(const std::vector<float>& frames, int channelCount, int inputRate,
                                 int outputRate);

}  // namespace engine
