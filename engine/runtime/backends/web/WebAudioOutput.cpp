/*
 * Keeps a ring in shared memory filled with mixed audio for the page's worklet to play. start()
 * fills the ring on the calling thread, hands its addresses to the page and then launches the
 * feeder thread. The feeder loops over three steps: observe the reader's counts, mix one quantum
 * if the pacing has room for it, otherwise sleep on the read count. What it observes is published
 * under a sequence count, from which mixPositionAt() works out the sample being mixed without a
 * lock.
 */
#include "engine/runtime/backends/web/WebAudioOutput.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <chrono>

#include "engine/base/Log.h"

namespace {

// Asks the page's script (web/js/audio.js) to play the ring through its worklet.
EM_JS(int, drumkit_audio_start_ring, (const void* header, const void* samples, void* latency), {
    const audio = Module['drumkitAudio'];
    return audio && audio.startRing(header, samples, latency) ? 1 : 0;
});

EM_JS(void, drumkit_audio_stop_ring, (), {
    const audio = Module['drumkitAudio'];
    if (audio) audio.stopRing();
});

// Longest wait for the worklet's wake-up: a lost wake-up or a stop costs at most this.
constexpr double kWaitMilliseconds = 20.0;
// What the ring holds at first when a whole burst has been read: the margin for a late mix.
constexpr uint32_t kFloorFrames = 2 * engine::WebAudioOutput::kQuantumFrames;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Rounds up, with one quantum as the least: 480 frames become 4 quanta, 512 frames, and 0 becomes
// 128.
int wholeQuanta(int frames) {
    constexpr int quantum = engine::WebAudioOutput::kQuantumFrames;
    return std::max(1, (frames + quantum - 1) / quantum) * quantum;
}

}  // namespace

namespace engine {

// Members initialise in declaration order, so m_burstFrames must stay declared before m_pacing,
// and m_pacing before m_floorFrames. The ring is sized for the highest floor, so a floor that
// rises later still fits: a burst of 512 asks for 2048 + 512 + 128 = 2688 frames, which the ring
// rounds up to 4096.
WebAudioOutput::WebAudioOutput(int sampleRate, int deviceFrames)
    : m_burstFrames(wholeQuanta(clampBufferFrames(deviceFrames))),
      m_framesPerSecond(sampleRate),
      m_pacing(sampleRate, static_cast<uint32_t>(m_burstFrames), kFloorFrames),
      m_floorFrames(static_cast<int>(m_pacing.floorFrames())),
      m_ring(WebAudioPacing::maxFillFrames(static_cast<uint32_t>(m_burstFrames)) + kQuantumFrames) {
}

WebAudioOutput::~WebAudioOutput() {
    stop();
}

bool WebAudioOutput::start(RenderFunction render, void* user) {
    if (m_feeder.joinable()) return true;
    // Both are set before feedOnce(), which already calls the mixer on this thread.
    m_render = render;
    m_user = user;
    m_quit.store(false, std::memory_order_relaxed);
    // The ring is full before the worklet first reads it.
    feedOnce();
    if (!drumkit_audio_start_ring(m_ring.header(), m_ring.samples(), &m_browserLatencyFrames)) {
        log("audio: this page has no audio worklet");
        return false;
    }
    m_feeder = std::thread([this] { feed(); });
    return true;
}

void WebAudioOutput::stop() {
    if (!m_feeder.joinable()) return;
    drumkit_audio_stop_ring();
    m_quit.store(true, std::memory_order_relaxed);
    emscripten_futex_wake(&m_ring.header()->readFrames, 1);
    // The log below reads m_pacing, whose fields are plain and belong to the feeder, so the join
    // must come first.
    m_feeder.join();
    if (m_ring.shortReads() > 0) {
        log("audio: the worklet found the ring short %u times (%u frames of silence); the ring's "
            "floor rose to %u frames",
            m_ring.shortReads(), m_ring.missingFrames(), m_pacing.floorFrames());
    }
}

int WebAudioOutput::queuedFrames() const {
    // The ring holds the floor and, on average, half a burst.
    return m_floorFrames.load(std::memory_order_relaxed) + m_burstFrames / 2 +
           m_browserLatencyFrames.load(std::memory_order_relaxed);
}

std::string WebAudioOutput::describe() const {
    return "audio worklet (bursts of " + std::to_string(m_burstFrames) + " frames, ring up to " +
           std::to_string(m_pacing.fillFrames()) + ")";
}

bool WebAudioOutput::mixPositionAt(double seconds, double& sample) const {
    while (true) {
        const uint64_t before = m_lineSequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const int64_t readSample = m_lineReadSample.load(std::memory_order_relaxed);
        const double readSeconds = m_lineReadSeconds.load(std::memory_order_relaxed);
        const bool seen = m_lineReadSeen.load(std::memory_order_relaxed);
        const int floor = m_floorFrames.load(std::memory_order_relaxed);
        // Keeps the four relaxed loads above ahead of the second look at the sequence; without it
        // a mix of old and new values could pass the check.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_lineSequence.load(std::memory_order_relaxed) != before) continue;
        // Before the first read the ring holds its fill level, mixed already.
        const double fill = floor + m_burstFrames;
        // With a floor of 256, a burst of 512 and 48000 frames a second, 5 ms after a read gives
        // 256 + 240 = 496 frames ahead, and 20 ms is capped at 768.
        const double ahead =
            seen ? std::min(fill, floor + std::max(0.0, seconds - readSeconds) * m_framesPerSecond)
                 : fill;
        sample = static_cast<double>(readSample) + ahead;
        return true;
    }
}

void WebAudioOutput::publishLine() {
    const uint64_t sequence = m_lineSequence.load(std::memory_order_relaxed);
    m_lineSequence.store(sequence + 1, std::memory_order_relaxed);
    // Pairs with the reader's fence: whoever sees one of the new values below also finds the
    // sequence changed.
    std::atomic_thread_fence(std::memory_order_release);
    m_lineReadSample.store(m_readTotal, std::memory_order_relaxed);
    m_lineReadSeconds.store(m_pacing.readMs() / 1000.0, std::memory_order_relaxed);
    m_lineReadSeen.store(m_pacing.readSeen(), std::memory_order_relaxed);
    m_floorFrames.store(static_cast<int>(m_pacing.floorFrames()), std::memory_order_relaxed);
    m_lineSequence.store(sequence + 2, std::memory_order_release);
}

void WebAudioOutput::mixQuantum() {
    m_ring.write(kQuantumFrames, [this](float* frames, uint32_t frameCount) {
        m_render(m_user, frames, static_cast<int>(frameCount));
    });
}

// A floor of 256 and a burst of 512 make a fill level of 768, so an empty ring takes six quanta.
void WebAudioOutput::feedOnce() {
    while (m_ring.queuedFrames() + kQuantumFrames <= m_pacing.fillFrames()) mixQuantum();
}

void WebAudioOutput::feed() {
    while (!m_quit.load(std::memory_order_relaxed)) {
        const uint32_t read = m_ring.readFrames();
        const uint32_t shortReads = m_ring.shortReads();
        const double now = steadySeconds() * 1000.0;
        if (read != m_lastRead || shortReads != m_lastShortReads || !m_pacing.readSeen()) {
            // The subtraction is done in 32 bits, so it survives the wrap: from 4294967168 to 256
            // is 384 frames.
            m_readTotal += read - m_lastRead;
            m_lastRead = read;
            m_lastShortReads = shortReads;
            m_pacing.observe(read, shortReads, m_ring.missingFrames(), now);
            publishLine();
        }
        m_pacing.noteLevel(m_ring.queuedFrames(), now);
        const double wanted = m_ring.queuedFrames() + kQuantumFrames;
        if (wanted <= m_pacing.targetFrames(now)) {
            mixQuantum();
            // Mixing took time, so the counts and the clock are read afresh before the next
            // decision.
            continue;
        }
        // Until the target has room for the next quantum, or the worklet reads again.
        const double wait = std::min(m_pacing.msUntil(wanted, now), kWaitMilliseconds);
        // The wait compares the count with `read`, taken at the top of the loop: if the worklet
        // has read since, it returns at once.
        emscripten_futex_wait(&m_ring.header()->readFrames, read, wait);
    }
}

}  // namespace engine
