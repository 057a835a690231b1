/*
 * Turns a tempo list into segments that hold a start tick, the seconds there and a rate, so that a
 * query is one multiplication from its segment's start. Both constructors leave a segment at tick
 * 0, which secondsAt needs before it can index by its cursor.
 */
#include "desktop/midi/MidiTempoMap.h"

#include <algorithm>

namespace desktop::midi {

namespace {
constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 BPM
}

MidiTempoMap::MidiTempoMap(int ticksPerQuarter, const std::vector<TempoChange>& changes) {
    const double perQuarter = 1e-6 / ticksPerQuarter;
    m_segments.reserve(changes.size() + 1);
    // At 480 ticks a quarter the default is 0.5 / 480, about 0.00104 seconds a tick.
    m_segments.push_back({0, 0.0, kDefaultMicrosecondsPerQuarter * perQuarter});
    for (const TempoChange& change : changes) {
        Segment& last = m_segments.back();
        const double perTick = change.microsecondsPerQuarter * perQuarter;
        if (change.tick <= last.tick) {
            last.secondsPerTick = perTick;  // a later change at the same tick replaces it
            continue;
        }
        const double seconds =
            last.seconds + static_cast<double>(change.tick - last.tick) * last.secondsPerTick;
        m_segments.push_back({change.tick, seconds, perTick});
    }
}

MidiTempoMap::MidiTempoMap(double ticksPerSecond) : m_segments{{0, 0.0, 1.0 / ticksPerSecond}} {}

double MidiTempoMap::secondsAt(int64_t tick) {
    if (tick < m_segments[m_cursor].tick) {
        // Finds the first segment that starts after the tick; the one before it holds the tick. A
        // negative tick stays in segment 0 and gives negative seconds.
        const auto after =
            std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                             [](int64_t t, const Segment& segment) { return t < segment.tick; });
        m_cursor =
            after == m_segments.begin() ? 0 : static_cast<size_t>(after - m_segments.begin()) - 1;
    }
    while (m_cursor + 1 < m_segments.size() && m_segments[m_cursor + 1].tick <= tick) ++m_cursor;
    const Segment& segment = m_segments[m_cursor];
    return segment.seconds + static_cast<double>(tick - segment.tick) * segment.secondsPerTick;
}

}  // namespace desktop::midi
