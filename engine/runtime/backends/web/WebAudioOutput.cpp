#include "engine/runtime/backends/web/WebAudioOutput.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>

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

int wholeQuanta(int frames) {
    constexpr int quantum = engine::WebAudioOutput::kQuantumFrames;
    return std::max(1, (frames + quantum - 1) / quantum) * quantum;
}

}  // namespace

namespace engine {

WebAudioOutput::WebAudioOutput(int sampleRate, int deviceFrames)
    : m_sampleRate(sampleRate),
      m_burstFrames(wholeQuanta(clampBufferFrames(deviceFrames))),
      m_fillFrames(m_burstFrames + kQuantumFrames),
      m_ring(static_cast<uint32_t>(m_fillFrames + kQuantumFrames)) {}

WebAudioOutput::~WebAudioOutput() {
    stop();
}

bool WebAudioOutput::start(RenderFunction render, void* user) {
    if (m_feeder.joinable()) return true;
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
    m_feeder.join();
    if (m_ring.shortReads() > 0) {
        log("audio: the worklet found the ring short %u times (%u frames of silence)",
            m_ring.shortReads(), m_ring.missingFrames());
    }
}

int WebAudioOutput::queuedFrames() const {
    return m_fillFrames + m_browserLatencyFrames.load(std::memory_order_relaxed);
}

std::string WebAudioOutput::describe() const {
    return "audio worklet (ring " + std::to_string(m_fillFrames) + " frames ahead, " +
           std::to_string(m_fillFrames * 1000 / m_sampleRate) + " ms)";
}

void WebAudioOutput::feedOnce() {
    const auto fill = static_cast<uint32_t>(m_fillFrames);
    while (m_ring.queuedFrames() + kQuantumFrames <= fill) {
        m_ring.write(kQuantumFrames, [this](float* frames, uint32_t frameCount) {
            m_render(m_user, frames, static_cast<int>(frameCount));
        });
    }
}

void WebAudioOutput::feed() {
    while (!m_quit.load(std::memory_order_relaxed)) {
        // Read before topping up: a quantum taken meanwhile makes the wait return at once.
        const uint32_t seen = m_ring.readFrames();
        feedOnce();
        emscripten_futex_wait(&m_ring.header()->readFrames, seen, kWaitMilliseconds);
    }
}

}  // namespace engine
