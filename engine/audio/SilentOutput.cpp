/*
 * Calls the render callback on its own thread at the pace of real time and ignores the samples.
 * start() stores the callback before launching run(); stop() raises m_quit under the mutex, wakes
 * the thread and joins it.
 */
#include "engine/audio/SilentOutput.h"

#include <chrono>

namespace engine {

SilentOutput::SilentOutput(int sampleRate, int bufferFrames)
    : m_sampleRate(sampleRate),
      m_bufferFrames(clampBufferFrames(bufferFrames)),
      m_buffer(static_cast<std::size_t>(m_bufferFrames) * 2) {}

SilentOutput::~SilentOutput() {
    stop();
}

bool SilentOutput::start(RenderFunction render, void* user) {
    if (m_thread.joinable()) return true;
    m_render = render;
    m_user = user;
    m_quit = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SilentOutput::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SilentOutput::run() {
    using SteadyClock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(static_cast<double>(m_bufferFrames) / m_sampleRate));
    auto due = SteadyClock::now();
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        // Unlocked during the callback, so stop() can set m_quit while a render is in progress.
        lock.unlock();
        m_render(m_user, m_buffer.data(), m_bufferFrames);
        lock.lock();
        // Steps from the last deadline, not from now, so render time does not accumulate as drift:
        // 480 frames at 48000 Hz give 10 ms.
        due += period;
        m_wake.wait_until(lock, due, [this] { return m_quit; });
    }
}

}  // namespace engine
