#pragma once

// Places MIDI events on the program's clock from their own timestamps, so the gaps a drummer
// played survive however late the messages are delivered. The offset between the two clocks is
// the smallest delivery delay seen so far (the least delayed message is the truest); it may
// creep up slowly so that two clocks that drift apart stay locked. Pure, any one thread.

namespace desktop::midi {

class MidiTimeMapper {
  public:
    // `driftPerSecond`: how fast the offset may rise, seconds per second of arrival time.
    explicit MidiTimeMapper(double driftPerSecond = 1e-4) : m_drift(driftPerSecond) {}

    // An event stamped `midiSeconds` on the sender's clock arrived at `arrivalSeconds` on ours;
    // returns the time it happened on ours (never after its arrival).
    double map(double midiSeconds, double arrivalSeconds);

    void reset() { m_locked = false; }

  private:
    double m_drift;
    double m_offset = 0;
    double m_lastArrival = 0;
    bool m_locked = false;
};

}  // namespace desktop::midi
