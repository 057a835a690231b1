#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Ticks of a MIDI file to seconds: by a tempo map (120 BPM until the first change) for a
// division in ticks per quarter, or at a fixed rate for an SMPTE division. The seconds at each
// change are summed once when the map is made; a query walks on from the previous one, so
// asking in tick order costs one pass over the changes in all, and an earlier tick is found by
// bisection. One thread at a time.

namespace desktop::midi {

struct TempoChange {
    int64_t tick;
    uint32_t microsecondsPerQuarter;  // above 0
};

class MidiTempoMap {
  public:
    // Ticks per quarter note; `changes` sorted by tick (several at one tick: the last holds).
    MidiTempoMap(int ticksPerQuarter, const std::vector<TempoChange>& changes);
    // A fixed number of ticks a second (SMPTE frames a second times ticks a frame).
    explicit MidiTempoMap(double ticksPerSecond);

    double secondsAt(int64_t tick);

  private:
    struct Segment {
        int64_t tick;           // where it starts
        double seconds;         // the time there
        double secondsPerTick;  // until the next segment
    };
    std::vector<Segment> m_segments;  // by tick, the first at tick 0
    size_t m_cursor = 0;              // the segment of the last query
};

}  // namespace desktop::midi
