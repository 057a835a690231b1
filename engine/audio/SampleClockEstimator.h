#pragma once

#include <atomic>
#include <cstdint>

// Maps the monotonic clock onto the mixer's sample clock. The audio callback reports, at the
// start of each buffer, the sample it is about to mix and the time; a delay-locked loop (a
// second-order filter of the callback times) smooths the scheduling noise of the callbacks away
// and tracks the device's real rate. Any thread then asks which sample is being mixed at a
// given time. One writer (the audio thread), any number of readers; lock-free.

namespace engine {

class SampleClockEstimator {
  public:
    // `bandwidthHz` is the loop's bandwidth once locked: lower is smoother, slower to follow.
    explicit SampleClockEstimator(int sampleRate, double bandwidthHz = 1.0);

    // Audio thread: a buffer of `frames` frames starting at `sample` is mixed from `seconds` on.
    void onBuffer(int64_t sample, int frames, double seconds);
    // Any thread: the sample being mixed at `seconds` (fractional); false before the first
    // buffer.
    bool sampleAt(double seconds, double& sample) const;
    // Any thread: the filtered duration of one sample, in seconds; 0 before the first buffer.
    double secondsPerSample() const;
    // Only while no buffer is reported: forgets everything.
    void reset();

  private:
    void publish(int64_t sample, double seconds, double perSample);

    const int m_sampleRate;
    const double m_bandwidthHz;

    // Audio thread only.
    bool m_locked = false;
    double m_lockStart = 0.0;      // when the line last started
    int64_t m_sample = 0;          // first sample of the current buffer
    int64_t m_nextSample = 0;      // first sample of the next buffer
    double m_time = 0.0;           // filtered time of the current buffer
    double m_nextTime = 0.0;       // predicted time of the next buffer
    double m_periodSeconds = 0.0;  // filtered duration of one buffer of the current size
    int m_frames = 0;

    // Published for readers, under a sequence count (odd while writing).
    std::atomic<uint64_t> m_sequence{0};
    std::atomic<int64_t> m_publishedSample{0};
    std::atomic<double> m_publishedTime{0.0};
    std::atomic<double> m_publishedPerSample{0.0};
};

}  // namespace engine
