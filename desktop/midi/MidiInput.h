#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/JackMidiHost.h"
#include "desktop/midi/JackMidiSource.h"
#include "desktop/midi/JackMidiVoices.h"
#include "desktop/midi/MidiTimeMapper.h"

class RtMidiIn;

// A MIDI input port, turned into pad hits with the time each happened on the steady clock:
// ALSA sequencer ports through RtMidi, JACK MIDI ports through libjack (JackMidiSource), which
// gives every message its own frame. Both call back on their own thread; the hits wait in a
// short locked list for the main thread. With a JACK host (the program's JACK sound output) a
// JACK port is read in the host's own process call instead, by the voices given, which play
// its notes there. Main thread only, but for those callbacks.

namespace desktop::midi {

struct MidiPort {
    std::string api;  // "ALSA" or "JACK"
    std::string name;
};

// Every MIDI input port the ALSA sequencer and a running JACK server offer.
std::vector<MidiPort> listMidiInputs();

struct TimedPadHit {
    PadHit hit;
    double sourceSeconds;  // its timestamp on the sender's clock (JACK: its frame / rate)
    double steadySeconds;  // when it was played, on std::chrono::steady_clock
    int64_t jackFrame;     // its JACK frame (as JACK counts, 32 bits), or -1 when not from JACK
};

class MidiInput {
  public:
    MidiInput();
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Has a JACK port read in `host`'s process call by `voices` (both outlive the input);
    // before open().
    void readJackIn(JackMidiHost& host, JackMidiVoices& voices) {
        m_host = &host;
        m_voices = &voices;
    }
    // Whether the open port is read in the JACK host's process call.
    bool readsInJackHost() const { return m_hostConnected; }

    // Opens the first port whose name contains `nameFragment` (ALSA first, then JACK)
    // and reads notes on `channel` (0 to 15, or kAllChannels). False with a message in `error`.
    bool open(const std::string& nameFragment, int channel, std::string& error);
    // Opens again the port opened last, by its whole name and on its system, once it is offered
    // again (a device plugged back in, a JACK server or client started again). False while it
    // is not.
    bool reopen(std::string& error);
    void close();
    bool isOpen() const { return m_in != nullptr || m_jack != nullptr || m_hostConnected; }
    const MidiPort& port() const { return m_port; }

    // The hits that arrived since the last call, oldest first.
    std::vector<TimedPadHit> takeHits();
    // MIDI messages received so far (every kind), for tests and the log.
    long receivedMessages() const;
    // Whether the opened port is still offered by its system (asks it; call now and then).
    bool portStillThere();
    // Called on the reading thread after hits arrive, to wake the main thread (any thread).
    void setArrivalNotifier(void (*notify)()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notify = notify;
    }

  private:
    static void onMessage(double deltaSeconds, std::vector<unsigned char>* message, void* self);
    void deliver(const uint8_t* bytes, size_t size, double sourceSeconds, double arrival,
                 int64_t jackFrame);
    using NameMatch = std::function<bool(const std::string& portName)>;
    bool openAlsa(const NameMatch& matches, std::string& error);
    bool openJack(const NameMatch& matches, std::string& error);

    std::unique_ptr<RtMidiIn> m_in;
    std::unique_ptr<JackMidiSource> m_jack;
    std::unique_ptr<RtMidiIn> m_watch;  // a second client that only lists ports
    JackMidiHost* m_host = nullptr;
    JackMidiVoices* m_voices = nullptr;
    bool m_hostConnected = false;
    int m_channel = kDrumChannel;
    MidiPort m_port;
    mutable std::mutex m_mutex;
    std::vector<TimedPadHit> m_pending;
    long m_received = 0;
    void (*m_notify)() = nullptr;
    // Touched only on RtMidi's thread once the port is open.
    DrumMidiFilter m_filter;
    MidiTimeMapper m_mapper;
    double m_midiSeconds = 0;
};

}  // namespace desktop::midi
