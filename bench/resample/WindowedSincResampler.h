#pragma once

#include <cstdint>
#include <vector>

// A hand-written windowed-sinc resampler (32 Blackman-windowed taps at the narrower of the two
// bandwidths, cut off at 0.95 of the lower Nyquist frequency), the baseline the resampler
// quality bench measures libsoxr beside. Streaming: feed input in pieces of any size and the
// output is the same as for one piece. One instance per stream, one thread at a time.

namespace bench {

class WindowedSincResampler {
  public:
    WindowedSincResampler(int inputRate, int outputRate, int channelCount);

    // Takes `frameCount` more input frames and appends every output frame they complete.
    void process(const float* frames, int64_t frameCount, std::vector<float>& out);
    // Ends the input (as if followed by silence) and appends the remaining output frames,
    // so the whole output is ceil(inputFrames * outputRate / inputRate) frames long.
    void finish(std::vector<float>& out);

    // Output frames that `inputFrames` input frames give in total.
    static int64_t outputLength(int64_t inputFrames, int inputRate, int outputRate);

  private:
    float kernel(double x) const;
    void produce(std::vector<float>& out, bool flushing);

    int64_t m_inputRate;
    int64_t m_outputRate;
    int m_channelCount;
    int m_halfWidth;               // taps on each side, in input frames
    double m_cutoff;               // relative to the input Nyquist frequency
    std::vector<float> m_table;    // kernel sampled over [0, m_halfWidth]
    std::vector<float> m_weights;  // one output frame's tap weights
    std::vector<float> m_history;  // input frames from m_historyStart on
    int64_t m_historyStart = 0;    // absolute input frame of m_history's first frame
    int64_t m_inputFrames = 0;     // input frames taken so far
    int64_t m_outputFrames = 0;    // output frames made so far
};

}  // namespace bench
