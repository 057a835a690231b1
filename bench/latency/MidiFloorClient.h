#pragma once

// The floor for JACK MIDI -> sound: a client that answers each note-on with a one-sample click
// at the note's own frame, in the same process call, the least delay any program can have.

#include <jack/jack.h>

#include <string>

class MidiFloorClient {
  public:
    MidiFloorClient();
    ~MidiFloorClient();
    MidiFloorClient(const MidiFloorClient&) = delete;
    MidiFloorClient& operator=(const MidiFloorClient&) = delete;

    bool ok() const { return m_client != nullptr; }
    std::string input() const { return jack_port_name(m_in); }
    std::string output() const { return jack_port_name(m_out); }

  private:
    static int process(jack_nframes_t frames, void* self);
    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    jack_port_t* m_out = nullptr;
};
