#pragma once

// Places MIDI events on the program's clock from their own timestamps, so the gaps a drummer
// played survive however late the messages are delivered. The offset between the two clocks is
// the smallest delivery delay seen so far (the least delayed message is the truest); after
// kGraceSeconds without a smaller one it creeps up slowly, so that two clocks that drift apart
// stay locked. Pure, one thread at a time.

namespace desktop::midi {

class MidiTimeMapper {
  public:
    // `driftPerSecond`: how fast the offset may rise, seconds per second of arrival time.
    explicit MidiTimeMapper(double driftPerSecond = 1e-4) : m_drift(driftPerSecond) {}

    // A sender's clock that jumps (a restarted server) by more than this locks afresh.
    static constexpr double kRelockSeconds = 1.0;
    static constexpr double kGraceSeconds = 2.0;

    // An event stamped `midiSeconds` on the sender's clock arrived at `arrivalSeconds` on ours.
    void observe(double midiSeconds, double arrivalSeconds);
    // Where a time on the sender's clock falls on ours, by what was observed so far.
    double place(double midiSeconds) const { return midiSeconds + m_offset; }
    // observe, then place: the time the event happened on ours (never after its arrival).
    double map(double midiSeconds, double arrivalSeconds) {
        observe(midiSeconds, arrivalSeconds);
        return place(midiSeconds);
    }

    void reset() { m_locked = false; }

  private:
    double m_drift;
    double m_offset = 0;      // as of the last observation
    double m_lockOffset = 0;  // the delay the lock was made on
    double m_lockArrival = 0;
    bool m_locked = false;
};

}  // namespace desktop::midi
