#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

// A lock-free ring of interleaved stereo float frames for one writer thread and one reader
// thread (the music decoder writes, the audio callback reads). The storage is allocated by the
// constructor; write and read only copy.

namespace engine {

class SampleRing {
  public:
    // Capacity in frames, rounded up to a power of two. Before the ring is shared.
    explicit SampleRing(int capacityFrames) {
        int64_t size = 1;
        while (size < capacityFrames) size *= 2;
        m_capacity = size;
        m_samples.assign(static_cast<std::size_t>(size * 2), 0.0f);
    }
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    int64_t capacityFrames() const { return m_capacity; }

    // Writer thread: frames that fit now.
    int64_t writableFrames() const {
        return m_capacity -
               (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }
    // Reader thread: frames waiting.
    int64_t readableFrames() const {
        return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
    }

    // Writer thread: copies up to frameCount frames in; returns how many fitted.
    int64_t write(const float* frames, int64_t frameCount) {
        const int64_t count = std::min(frameCount, writableFrames());
        const int64_t start = m_written.load(std::memory_order_relaxed);
        forEachRun(start, count, [&](float* ring, int64_t done, int64_t run) {
            std::copy(frames + done * 2, frames + (done + run) * 2, ring);
        });
        m_written.store(start + count, std::memory_order_release);
        return count;
    }

    // Reader thread: copies up to frameCount frames out; returns how many there were.
    int64_t read(float* frames, int64_t frameCount) {
        const int64_t count = std::min(frameCount, readableFrames());
        const int64_t start = m_read.load(std::memory_order_relaxed);
        forEachRun(start, count, [&](float* ring, int64_t done, int64_t run) {
            std::copy(ring, ring + run * 2, frames + done * 2);
        });
        m_read.store(start + count, std::memory_order_release);
        return count;
    }

  private:
    // Calls visit(ringPointer, framesDone, runFrames) for the one or two contiguous runs.
    template <typename Visit>
    void forEachRun(int64_t start, int64_t count, Visit visit) {
        int64_t done = 0;
        while (done < count) {
            const int64_t at = (start + done) & (m_capacity - 1);
            const int64_t run = std::min(count - done, m_capacity - at);
            visit(m_samples.data() + at * 2, done, run);
            done += run;
        }
    }

    int64_t m_capacity = 0;
    std::vector<float> m_samples;
    alignas(64) std::atomic<int64_t> m_written{0};
    alignas(64) std::atomic<int64_t> m_read{0};
};

}  // namespace engine
