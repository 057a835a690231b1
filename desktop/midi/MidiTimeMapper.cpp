#include "desktop/midi/MidiTimeMapper.h"

namespace desktop::midi {

void MidiTimeMapper::observe(double midiSeconds, double arrivalSeconds) {
    const double delay = arrivalSeconds - midiSeconds;
    if (m_locked && delay - m_offset <= kRelockSeconds) {
        // A lock holds still for kGraceSeconds, then creeps, so that a lock made on one lucky
        // message follows two clocks that drift apart without smearing short phrases.
        const double idle = arrivalSeconds - m_lockArrival - kGraceSeconds;
        m_offset = m_lockOffset + (idle > 0 ? idle * m_drift : 0.0);
        if (delay > m_offset) return;
    }
    m_locked = true;
    m_offset = delay;
    m_lockOffset = delay;
    m_lockArrival = arrivalSeconds;
}

}  // namespace desktop::midi
