#include "engine/audio/SampleClockEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// For its first quarter second the loop runs wide open, so it locks onto a device whose rate
// is far from the nominal one, then for three quarters more at a middle width, then at its
// own bandwidth.
constexpr double kLockSeconds = 0.25;
constexpr double kLockBandwidthHz = 8.0;
constexpr double kSettleSeconds = 1.0;
constexpr double kSettleBandwidthHz = 3.0;
// A callback this many periods away from its prediction (a stall, a device restart) restarts
// the loop instead of dragging it.
constexpr double kRestartPeriods = 4.0;
}  // namespace

SampleClockEstimator::SampleClockEstimator(int sampleRate, double bandwidthHz)
    : m_sampleRate(sampleRate), m_bandwidthHz(bandwidthHz) {}

void SampleClockEstimator::reset() {
    m_locked = false;
    m_sequence.store(0, std::memory_order_release);
}

void SampleClockEstimator::onBuffer(int64_t sample, int frames, double seconds) {
    if (frames <= 0) return;
    const double nominal = static_cast<double>(frames) / m_sampleRate;
    const bool continues = m_locked && sample == m_nextSample && frames == m_frames;
    if (continues && std::fabs(seconds - m_nextTime) < kRestartPeriods * m_periodSeconds) {
        // The classic loop: the error against the prediction moves the filtered time by b and
        // the period by c, with b = sqrt(2) w and c = w^2 for w = 2 pi B T.
        const double locked = seconds - m_lockStart;
        const double bandwidth = locked < kLockSeconds ? kLockBandwidthHz
                                 : locked < kSettleSeconds
                                     ? std::max(kSettleBandwidthHz, m_bandwidthHz)
                                     : m_bandwidthHz;
        const double omega = 2.0 * std::numbers::pi * bandwidth * nominal;
        const double b = std::sqrt(2.0) * omega;
        const double c = omega * omega;
        const double error = seconds - m_nextTime;
        m_time = m_nextTime;
        m_nextTime += b * error + m_periodSeconds;
        m_periodSeconds += c * error;
        // Keep the period within a plausible range of the nominal one.
        m_periodSeconds = std::clamp(m_periodSeconds, nominal * 0.5, nominal * 2.0);
    } else {
        const double perSample = m_locked ? m_periodSeconds / m_frames : 1.0 / m_sampleRate;
        m_periodSeconds = perSample * frames;
        m_time = seconds;
        m_nextTime = seconds + m_periodSeconds;
        m_locked = true;
        m_lockStart = seconds;
    }
    m_frames = frames;
    m_sample = sample;
    m_nextSample = sample + frames;
    publish(m_sample, m_time, m_periodSeconds / frames);
}

void SampleClockEstimator::publish(int64_t sample, double seconds, double perSample) {
    const uint64_t sequence = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_publishedSample.store(sample, std::memory_order_relaxed);
    m_publishedTime.store(seconds, std::memory_order_relaxed);
    m_publishedPerSample.store(perSample, std::memory_order_relaxed);
    m_sequence.store(sequence + 2, std::memory_order_release);
}

bool SampleClockEstimator::sampleAt(double seconds, double& sample) const {
    while (true) {
        const uint64_t before = m_sequence.load(std::memory_order_acquire);
        if (before == 0) return false;
        if (before & 1) continue;
        const int64_t at = m_publishedSample.load(std::memory_order_relaxed);
        const double time = m_publishedTime.load(std::memory_order_relaxed);
        const double perSample = m_publishedPerSample.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) != before) continue;
        sample = static_cast<double>(at) + (seconds - time) / perSample;
        return true;
    }
}

double SampleClockEstimator::secondsPerSample() const {
    while (true) {
        const uint64_t before = m_sequence.load(std::memory_order_acquire);
        if (before == 0) return 0.0;
        if (before & 1) continue;
        const double perSample = m_publishedPerSample.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) == before) return perSample;
    }
}

}  // namespace engine
