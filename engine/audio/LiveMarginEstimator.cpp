/*
 * Tracks how late hits could reach the mixer and turns the largest recent need into a margin in
 * frames. Reported hand-offs are combined with each callback's lead, gathered into one maximum per
 * second, and kept in a sliding window from which publish() derives the margin. Relaxed atomics
 * suffice, as each carries a single independent number.
 */
#include "engine/audio/LiveMarginEstimator.h"

#include <algorithm>
#include <cmath>

namespace engine {

LiveMarginEstimator::LiveMarginEstimator(int sampleRate, int startFrames)
    : m_sampleRate(sampleRate), m_startFrames(startFrames), m_margin(startFrames) {}

void LiveMarginEstimator::reset() {
    m_needs.fill(0.0);
    m_filled = 0;
    m_framesInSecond = 0;
    m_secondNeed = 0.0;
    m_sawSecond = false;
    m_handoff.store(0, std::memory_order_relaxed);
    m_margin.store(m_startFrames, std::memory_order_relaxed);
}

void LiveMarginEstimator::observeHandoff(double frames) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(frames > 0.0)) return;
    const int rounded = static_cast<int>(std::min<double>(std::ceil(frames), kMaxMarginFrames));
    int seen = m_handoff.load(std::memory_order_relaxed);
    // Only ever raises the value. A failed exchange reloads `seen`, so a larger report from
    // elsewhere ends the loop.
    while (rounded > seen &&
           !m_handoff.compare_exchange_weak(seen, rounded, std::memory_order_relaxed)) {
    }
}

void LiveMarginEstimator::observeCallback(double leadFrames, int frameCount) {
    if (!std::isfinite(leadFrames)) return;
    const double handoff = m_handoff.load(std::memory_order_relaxed);
    m_secondNeed = std::max(m_secondNeed, handoff - leadFrames);
    m_framesInSecond += frameCount;
    if (m_framesInSecond >= m_sampleRate) {
        // The second ends: it takes the oldest one's place in the window.
        std::move(m_needs.begin() + 1, m_needs.end(), m_needs.begin());
        m_needs.back() = m_secondNeed;
        m_filled = std::min(m_filled + 1, kWindowSeconds);
        m_framesInSecond = 0;
        m_secondNeed = 0.0;
        m_handoff.store(0, std::memory_order_relaxed);
        m_sawSecond = true;
    }
    publish();
}

void LiveMarginEstimator::publish() {
    double need = m_secondNeed;
    // New seconds enter at the back, so the filled entries are the last m_filled ones.
    for (int i = kWindowSeconds - m_filled; i < kWindowSeconds; ++i)
        need = std::max(need, m_needs[i]);
    // A lead of -20 with a hand-off of 5 needs 25 frames and gives a margin of 33.
    const int measured = std::clamp(static_cast<int>(std::ceil(need)) + kGuardFrames, kGuardFrames,
                                    kMaxMarginFrames);
    // Before a whole second is seen the margin only rises above the starting one.
    const int margin = m_sawSecond ? measured : std::max(measured, m_startFrames);
    m_margin.store(margin, std::memory_order_relaxed);
}

}  // namespace engine
