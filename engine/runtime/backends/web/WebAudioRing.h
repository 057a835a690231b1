#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A ring of interleaved stereo float frames between the mixer and the browser's audio thread.
// One writer (the thread that runs the mixer) and one reader (the audio worklet, which reads
// the header and the samples straight from the shared wasm memory with Atomics; read() here is
// the same algorithm, for the tests). The header is a block of 32-bit words whose order the
// worklet knows (web/js/audio-worklet.js): counts of frames since the start, wrapping at 2^32;
// their differences stay right across the wrap because the capacity is far below 2^31.
// A read that finds fewer frames than it needs plays silence for the rest and counts it.

namespace engine {

// The words the worklet reads and writes, in this order.
struct WebAudioRingHeader {
    std::atomic<uint32_t> writtenFrames{0};  // the writer's count
    std::atomic<uint32_t> readFrames{0};     // the reader's count; the writer waits on it
    std::atomic<uint32_t> shortReads{0};     // reads that found too few frames
    std::atomic<uint32_t> missingFrames{0};  // frames of silence those reads played
    uint32_t capacityFrames = 0;             // a power of two; fixed before the ring is shared
};
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);

class WebAudioRing {
  public:
    static constexpr uint32_t kMaxCapacityFrames = 1u << 16;

    // Capacity in frames, rounded up to a power of two (at most kMaxCapacityFrames). Before
    // the ring is shared.
    explicit WebAudioRing(uint32_t capacityFrames) {
        uint32_t size = 1;
        while (size < std::min(capacityFrames, kMaxCapacityFrames)) size *= 2;
        m_header = std::make_unique<WebAudioRingHeader>();
        m_header->capacityFrames = size;
        m_samples = std::make_unique<float[]>(static_cast<std::size_t>(size) * 2);
    }
    WebAudioRing(const WebAudioRing&) = delete;
    WebAudioRing& operator=(const WebAudioRing&) = delete;

    uint32_t capacityFrames() const { return m_header->capacityFrames; }
    // Where the reader finds the header and the samples.
    const WebAudioRingHeader* header() const { return m_header.get(); }
    WebAudioRingHeader* header() { return m_header.get(); }
    const float* samples() const { return m_samples.get(); }

    // Any thread: frames written and not yet read.
    uint32_t queuedFrames() const {
        return m_header->writtenFrames.load(std::memory_order_acquire) -
               m_header->readFrames.load(std::memory_order_acquire);
    }
    // Any thread: the reader's counts.
    uint32_t readFrames() const { return m_header->readFrames.load(std::memory_order_acquire); }
    uint32_t shortReads() const { return m_header->shortReads.load(std::memory_order_relaxed); }
    uint32_t missingFrames() const {
        return m_header->missingFrames.load(std::memory_order_relaxed);
    }

    // Writer: lets fill(float* frames, uint32_t frameCount) write up to frameCount frames in
    // place, in one or two runs, then publishes them; returns how many it was given room for.
    template <typename Fill>
    uint32_t write(uint32_t frameCount, Fill fill) {
        const uint32_t capacity = m_header->capacityFrames;
        const uint32_t start = m_header->writtenFrames.load(std::memory_order_relaxed);
        const uint32_t room =
            capacity - (start - m_header->readFrames.load(std::memory_order_acquire));
        const uint32_t count = std::min(frameCount, room);
        forEachRun(start, count,
                   [&](float* run, uint32_t, uint32_t runFrames) { fill(run, runFrames); });
        m_header->writtenFrames.store(start + count, std::memory_order_release);
        return count;
    }

    // Reader: copies frameCount frames out, silence for those not written yet (a short read,
    // counted); returns how many were written.
    uint32_t read(float* frames, uint32_t frameCount) {
        const uint32_t start = m_header->readFrames.load(std::memory_order_relaxed);
        const uint32_t queued = m_header->writtenFrames.load(std::memory_order_acquire) - start;
        const uint32_t count = std::min(frameCount, queued);
        forEachRun(start, count, [&](float* run, uint32_t done, uint32_t runFrames) {
            std::copy(run, run + runFrames * 2, frames + static_cast<std::size_t>(done) * 2);
        });
        std::fill(frames + static_cast<std::size_t>(count) * 2,
                  frames + static_cast<std::size_t>(frameCount) * 2, 0.0f);
        if (count < frameCount) {
            m_header->shortReads.fetch_add(1, std::memory_order_relaxed);
            m_header->missingFrames.fetch_add(frameCount - count, std::memory_order_relaxed);
        }
        m_header->readFrames.store(start + count, std::memory_order_release);
        return count;
    }

  private:
    // Calls visit(ringPointer, framesDone, runFrames) for the one or two contiguous runs.
    template <typename Visit>
    void forEachRun(uint32_t start, uint32_t count, Visit visit) {
        const uint32_t mask = m_header->capacityFrames - 1;
        uint32_t done = 0;
        while (done < count) {
            const uint32_t at = (start + done) & mask;
            const uint32_t run = std::min(count - done, mask + 1 - at);
            visit(m_samples.get() + static_cast<std::size_t>(at) * 2, done, run);
            done += run;
        }
    }

    std::unique_ptr<WebAudioRingHeader> m_header;
    std::unique_ptr<float[]> m_samples;
};

}  // namespace engine
