#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Sizes the live margin: the frames a live hit waits beyond one buffer so that its start
// command is in the mixer's queue before the buffer that holds its sample is mixed. A hit made
// at moment t is placed at map(t) + one buffer + margin, where map is the clock mapping in use
// (the output's own clock, or the estimator's line). The buffer that holds the sample is mixed
// when the callback takes its commands; by the same mapping that moment lies `lead` frames after
// the buffer's first sample. Ahead of its line (lead < 0) a callback takes its commands before
// the hits placed just inside it were posted, so the margin must cover -lead, plus the frames
// that pass between a hit's mapping and its post (the hand-off).
//
// The margin is the largest need seen over a window of recent seconds plus a small guard. It
// rises at once when a callback needs more, and falls only when a whole window has passed
// without that need, so it stays steady while the clock is steady. Until the first second has
// been seen it keeps the starting margin. The audio thread observes and publishes; any thread
// reads the margin; the hand-off is reported by the thread that posts hits.

namespace engine {

class LiveMarginEstimator {
  public:
    // Frames added to the largest need seen: the rounding of the mappings and the time from a
    // mapping to its post that no measurement saw.
    static constexpr int kGuardFrames = 8;
    // The margin never grows beyond this (2 ms): a clock disturbed further than that (a server
    // missing its periods under load, or restarting its frame count) would otherwise delay
    // every hit by all of it; its hits come late instead, and are counted as such.
    static constexpr int kMaxMarginFrames = 96;
    static constexpr int kWindowSeconds = 10;

    LiveMarginEstimator(int sampleRate, int startFrames);

    // Audio thread: a callback took its commands `leadFrames` after the first sample of its
    // buffer of `frameCount` frames, by the mapping in use.
    void observeCallback(double leadFrames, int frameCount);
    // The posting thread: a hit was posted `frames` after the moment it was mapped at.
    void observeHandoff(double frames);
    // Any thread: the margin now, in frames.
    int marginFrames() const { return m_margin.load(std::memory_order_relaxed); }
    // Only while no callback runs: back to the starting margin, nothing seen.
    void reset();

  private:
    void publish();

    const int m_sampleRate;
    const int m_startFrames;
    // Audio thread only: the largest need of each second of the window, the current one last.
    std::array<double, kWindowSeconds> m_needs{};
    int m_filled = 0;  // seconds of the window seen, up to kWindowSeconds
    int64_t m_framesInSecond = 0;
    double m_secondNeed = 0.0;      // the current second's largest need so far
    bool m_sawSecond = false;       // a whole second has been seen since the start
    std::atomic<int> m_handoff{0};  // the largest hand-off reported since the last second ended
    std::atomic<int> m_margin;
};

}  // namespace engine
