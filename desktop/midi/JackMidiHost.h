#pragma once

#include <cstdint>
#include <string>

// A JACK client of the program's own that can take a MIDI input port into its process
// callback: the JACK sound output does, so a note read in the callback can sound in the same
// period. The reader it is given is called at the start of every process call, before the
// period is rendered, with the port's buffer.

namespace desktop::midi {

class JackPeriodReader {
  public:
    virtual ~JackPeriodReader() = default;
    // JACK's process thread, before the period is rendered: the MIDI port's buffer for this
    // period of `frameCount` frames, whose first frame is `firstFrame` (as JACK counts, 32
    // bits). Must not allocate, lock, log or wait.
    virtual void readPeriod(void* midiBuffer, uint32_t frameCount, uint32_t firstFrame) = 0;
};

class JackMidiHost {
  public:
    virtual ~JackMidiHost() = default;
    // Main thread: registers an input port, connects `sourcePort` to it and has `reader` read
    // it in each process call; false with the reason in `error`.
    virtual bool connectMidiInput(const std::string& sourcePort, JackPeriodReader& reader,
                                  std::string& error) = 0;
    // Main thread: removes the port; no call to the reader runs once this returns.
    virtual void disconnectMidiInput() = 0;
    // Main thread: whether the port is there and `sourcePort` is still connected to it.
    virtual bool midiInputConnected(const std::string& sourcePort) const = 0;
};

}  // namespace desktop::midi
