#pragma once

#include <algorithm>
#include <cstdint>

// When the feeder mixes the next quantum into the worklet's ring. The browser's device takes a
// burst of quanta at once (480 frames every 10 ms is 3 or 4 quanta in a row), so a feeder that
// refilled the ring as soon as it was read would mix in bursts too, and the audio engine's
// sample clock, drawn through the times of the mixes, would scatter by half a burst. Instead the
// ring's target level restarts at `floorFrames` whenever the reader moves and grows at the
// device's rate up to the fill level (`floorFrames` + `burstFrames`): the quanta are mixed one at
// a time, evenly, at the rate the worklet reads them, and the ring still holds a whole burst and
// the floor's margin when the next burst comes. Reads the ring could not fill raise the floor by
// the frames they lacked, in whole quanta (one at least), up to kMaxFloorFrames: a feeder that
// stalled for some milliseconds (a worker the system left waiting while the page drew) finds
// the ring deep enough for as long a stall the next time, at the cost of as much delay; the
// reads of the device's first half second, when it fills its own buffers, do not count. The
// delay is given back when the stalls stop: a stretch of kRelaxMs in which the ring never fell
// below two quanta lowers the floor by one, down to where it started, so a floor raised while
// the page started up comes down on a quiet machine and one the stalls still reach stays. Pure:
// the caller brings the counts, the ring's level and the time.

namespace engine {

class WebAudioPacing {
  public:
    static constexpr uint32_t kQuantumFrames = 128;
    // About 43 ms at 48 kHz: past the longest stall measured of the feeder on a loaded two-core
    // machine (36 ms).
    static constexpr uint32_t kMaxFloorFrames = 16 * kQuantumFrames;
    static constexpr double kSettleMs = 500.0;
    static constexpr double kRelaxMs = 5000.0;

    WebAudioPacing(int sampleRate, uint32_t burstFrames, uint32_t floorFrames)
        : m_framesPerMs(sampleRate / 1000.0),
          m_burstFrames(burstFrames),
          m_startFloorFrames(std::min(floorFrames, kMaxFloorFrames)),
          m_floorFrames(m_startFloorFrames) {}

    // The most the ring holds, now and ever.
    uint32_t fillFrames() const { return m_floorFrames + m_burstFrames; }
    static uint32_t maxFillFrames(uint32_t burstFrames) { return kMaxFloorFrames + burstFrames; }
    uint32_t floorFrames() const { return m_floorFrames; }
    // When the reader's count last moved (false: no read seen yet).
    bool readSeen() const { return m_seen; }
    double readMs() const { return m_readMs; }

    // The reader's counts at `nowMs`: a read count that moved restarts the target at the floor;
    // short reads since the last look raise the floor by the frames they lacked.
    void observe(uint32_t readFrames, uint32_t shortReads, uint32_t missingFrames, double nowMs) {
        if (shortReads != m_shortReads) {
            const uint32_t lacked = missingFrames - m_missingFrames;
            m_shortReads = shortReads;
            m_missingFrames = missingFrames;
            // The device's first reads, while it fills its own buffers, do not count.
            if (m_reading && nowMs - m_firstReadMs >= kSettleMs) {
                const uint32_t quanta =
                    std::max(1u, (lacked + kQuantumFrames - 1) / kQuantumFrames);
                const uint32_t room = (kMaxFloorFrames - m_floorFrames) / kQuantumFrames;
                m_floorFrames += std::min(quanta, room) * kQuantumFrames;
            }
        }
        if (m_seen && readFrames == m_readFrames) return;
        if (m_seen && !m_reading) {
            m_reading = true;
            m_firstReadMs = nowMs;
        }
        m_seen = true;
        m_readFrames = readFrames;
        m_readMs = nowMs;
    }

    // The ring's level as the feeder finds it at `nowMs`, after observe(): the lowest level of
    // each stretch of kRelaxMs is the margin the worst stall in it left.
    void noteLevel(uint32_t queuedFrames, double nowMs) {
        if (!m_reading) return;
        if (!m_relaxing) {
            m_relaxing = true;
            m_relaxFromMs = nowMs;
            m_lowestFrames = queuedFrames;
            return;
        }
        m_lowestFrames = std::min(m_lowestFrames, queuedFrames);
        if (nowMs - m_relaxFromMs < kRelaxMs) return;
        if (m_lowestFrames >= 2 * kQuantumFrames && m_floorFrames > m_startFloorFrames) {
            m_floorFrames -= kQuantumFrames;
        }
        m_relaxFromMs = nowMs;
        m_lowestFrames = queuedFrames;
    }

    // The frames the ring should hold at `nowMs` (the fill level before any read was seen).
    double targetFrames(double nowMs) const {
        if (!m_seen) return fillFrames();
        return std::min<double>(fillFrames(),
                                m_floorFrames + std::max(0.0, nowMs - m_readMs) * m_framesPerMs);
    }

    // Milliseconds from `nowMs` until the target reaches `frames` (0 if it has; the target never
    // passes the fill level, so beyond it the answer is the time to the fill level).
    double msUntil(double frames, double nowMs) const {
        const double missing = std::min<double>(frames, fillFrames()) - targetFrames(nowMs);
        return std::max(0.0, missing / m_framesPerMs);
    }

  private:
    const double m_framesPerMs;
    const uint32_t m_burstFrames;
    const uint32_t m_startFloorFrames;
    uint32_t m_floorFrames;
    bool m_seen = false;
    bool m_reading = false;  // the count has moved since it was first seen
    double m_firstReadMs = 0.0;
    uint32_t m_readFrames = 0;
    uint32_t m_shortReads = 0;
    uint32_t m_missingFrames = 0;
    double m_readMs = 0.0;
    bool m_relaxing = false;  // a stretch towards lowering the floor has begun
    double m_relaxFromMs = 0.0;
    uint32_t m_lowestFrames = 0;
};

}  // namespace engine
