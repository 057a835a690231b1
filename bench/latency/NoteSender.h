#pragma once

// A JACK client with one MIDI output ("drumsender:out") that writes note-ons at chosen JACK
// frames, and notes the frame each actually went out at (a later one when the server ran late
// and skipped the cycle that should have carried it).

#include <jack/jack.h>

#include <cstdint>
#include <mutex>
#include <vector>

class NoteSender {
  public:
    NoteSender();
    ~NoteSender();
    NoteSender(const NoteSender&) = delete;
    NoteSender& operator=(const NoteSender&) = delete;

    bool ok() const { return m_client != nullptr; }
    jack_nframes_t now() const { return jack_frame_time(m_client); }
    // Replaces the queue with note-ons of `note` on the drum channel at `frames` (rising).
    void send(const std::vector<jack_nframes_t>& frames, uint8_t note = 36);
    // How many have gone out, and the frame each went out at.
    std::vector<jack_nframes_t> written();

  private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::mutex m_mutex;  // the process call only tries it, and writes nothing when it is held
    std::vector<jack_nframes_t> m_frames, m_writtenAt;
    size_t m_next = 0;
    uint8_t m_note = 36;
};
