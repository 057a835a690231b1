#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/midi/MidiInput.h"
#include "desktop/midi/MidiTimeMapper.h"

namespace engine {
class AudioEngine;
}

// Drums played from a MIDI port: each frame (and, in a window, as soon as notes arrive), the
// hits that arrived go to the play surface as input hits: the note's sound on its pad, the
// velocity's layer and gain, at the pad's stored volume. Each is placed on the mixer's sample
// clock from its own timestamp (the sender's clock mapped onto the sample being mixed when hits
// are seen, through the smallest delay seen) plus the live delay, the same delay as a touch's,
// so the gaps the drummer played are kept to the sample. A port that disappears is reported
// once; the kit plays on from touches and keys, and the port is looked for every second: when a
// port of the same name is offered again it is opened and played from, which is reported too.
// When the sound goes out through a JACK client that can read the port itself
// (playInJackHost), a JACK port's notes sound from that client's process call at their own
// frames (JackMidiVoices); here they then only bounce their pads and go into the recording, on
// the samples they sounded on, and this keeps the kit the process call plays from current.
// Main thread only.

namespace desktop::midi {

class MidiDrums {
  public:
    explicit MidiDrums(engine::AudioEngine& audio) : m_audio(audio) {}

    // Before open(): a JACK port is read and played in `host`'s process call (which must
    // outlive this).
    void playInJackHost(JackMidiHost& host);
    // Opens the port (see MidiInput::open); the message in `error` when it fails.
    bool open(const std::string& nameFragment, int channel, std::string& error);
    // Plays what arrived; checks now and then that the port is still there.
    void poll();

    MidiInput& input() { return m_input; }
    // Hits handed to the play surface so far.
    long playedHits() const { return m_played; }
    // Whether the port has gone and has not come back.
    bool portGone() const { return m_gone; }
    // Where the going and the coming back of the port are told (by default, on stderr).
    using Notice = std::function<void(const std::string& line, const std::string& prompt)>;
    void setNotice(Notice notice) { m_notice = std::move(notice); }
    // Sees every hit handed to the play surface, with the sample it was given (tests).
    using Observer = std::function<void(const TimedPadHit& hit, int64_t sampleTime)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // When the sound goes out through the same JACK server the notes come from: the mixer
    // sample that goes out at a JACK frame. Hits from JACK are then placed by their frames
    // exactly, not through the mapping of timestamps. Any thread may answer.
    using FrameMapping = std::function<bool(uint32_t jackFrame, int64_t& sample)>;
    void setFrameMapping(FrameMapping mapping) { m_frameMapping = std::move(mapping); }
    // Sends the hits to `sink` instead of the play surface (a benchmark without the app).
    using HitSink = std::function<void(int pad, float velocityShare, int64_t sampleTime)>;
    void setHitSink(HitSink sink) { m_sink = std::move(sink); }

    // The voices that play in the JACK host's process call, when playInJackHost was given.
    JackMidiVoices* callbackVoices() { return m_voices.get(); }

  private:
    engine::AudioEngine& m_audio;
    std::unique_ptr<JackMidiVoices> m_voices;  // declared before the input, which reads into it
    MidiInput m_input;
    MidiTimeMapper m_toSampleClock{1e-4};
    void playArrivedHits();
    // The notes the JACK host's process call played: their bounces and the recording.
    void showCallbackNotes();
    // Publishes the kit on show to the process call when it or a pad's volume changed.
    void publishKit();
    void checkPort();
    void tell(const std::string& line, const std::string& prompt);

    double m_nextPortCheck = 0;  // steady seconds
    bool m_gone = false;
    Notice m_notice;
    long m_played = 0;
    Observer m_observer;
    HitSink m_sink;
    FrameMapping m_frameMapping;
    std::shared_ptr<const LiveKitSounds> m_kitSounds;  // the sounds published last
};

}  // namespace desktop::midi
