#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/midi/JackClient.h"

typedef struct _jack_port jack_port_t;

// Reading a JACK MIDI port with libjack directly. Each message comes with the JACK frame it
// was written at, so its time is exact to the frame whatever the server's load; a reader that
// stamps messages when a period is processed is off by as much as the period ran late.

namespace desktop::midi {

class JackMidiSource {
  public:
    // Runs on JACK's process thread: the message, the time of its frame on the server's frame
    // clock in seconds, when the period was processed on std::chrono::steady_clock, and the
    // frame as JACK counts it (32 bits).
    using Callback = std::function<void(const uint8_t* bytes, size_t size, double frameSeconds,
                                        double steadySeconds, uint32_t frame)>;

    // The MIDI output ports of a running JACK server (empty without one).
    static std::vector<std::string> listPorts();

    JackMidiSource() = default;
    ~JackMidiSource();
    JackMidiSource(const JackMidiSource&) = delete;
    JackMidiSource& operator=(const JackMidiSource&) = delete;

    // Connects an input port of our own to the port named `sourcePort`; false with `error`.
    bool open(const std::string& sourcePort, Callback callback, std::string& error);
    void close();
    // Whether the source port still exists on the server.
    bool portStillThere() const;

  private:
    static int process(uint32_t frameCount, void* self);

    JackClientSlot m_client;
    jack_port_t* m_port = nullptr;
    std::string m_source;
    Callback m_callback;
    uint32_t m_rate = 48000;
    // Frame times widened to 64 bits (JACK's wrap after a day at 48 kHz). Process thread only.
    uint64_t m_frameBase = 0;
    uint32_t m_lastFrame = 0;
    bool m_sawFrame = false;
};

}  // namespace desktop::midi
