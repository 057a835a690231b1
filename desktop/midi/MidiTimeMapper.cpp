#include "desktop/midi/MidiTimeMapper.h"

namespace desktop::midi {

double MidiTimeMapper::map(double midiSeconds, double arrivalSeconds) {
    const double delay = arrivalSeconds - midiSeconds;
    if (!m_locked) {
        m_offset = delay;
        m_locked = true;
    } else {
        const double elapsed = arrivalSeconds - m_lastArrival;
        if (elapsed > 0) m_offset += elapsed * m_drift;
        if (delay < m_offset) m_offset = delay;
    }
    m_lastArrival = arrivalSeconds;
    return midiSeconds + m_offset;
}

}  // namespace desktop::midi
