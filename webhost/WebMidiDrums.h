#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/MidiTimeMapper.h"

namespace engine {
class AudioEngine;
}

// Drums played from the browser's MIDI inputs: each message's note-ons on the drum channel go
// through the program's MIDI filter and note map to the play surface as input hits, the same as
// from a desktop MIDI port. A hit is placed on the mixer's sample clock from the message's own
// timestamp (the sender's clock mapped onto the sample being mixed when messages arrive, through
// the smallest delay seen) plus the live delay, so the gaps the drummer played are kept even
// when the page hands messages over late. Main thread only.

namespace webhost {

class WebMidiDrums {
  public:
    // `channel`: 0 to 15, or desktop::midi::kAllChannels. `audio` must outlive this object.
    explicit WebMidiDrums(engine::AudioEngine& audio, int channel = desktop::midi::kDrumChannel)
        : m_audio(audio), m_filter(channel) {}

    // One message as the browser delivered it: its bytes and its timestamp in seconds (any
    // clock that runs at the speed of the browser's, as long as it stays the same one).
    void receive(const uint8_t* bytes, size_t size, double timestampSeconds);

    // Hits handed on so far.
    long playedHits() const { return m_played; }
    // Note-ons on the channel that no pad answers to.
    int unmappedNotes() const { return m_filter.unmappedNotes(); }
    // Sends the hits to `sink` instead of the play surface (tests).
    using HitSink = std::function<void(const desktop::midi::PadHit& hit, int64_t sampleTime)>;
    void setHitSink(HitSink sink) { m_sink = std::move(sink); }
    // Sees every hit handed on, with the sample it was given (the page's tests).
    void setObserver(HitSink observer) { m_observer = std::move(observer); }

  private:
    engine::AudioEngine& m_audio;
    desktop::midi::DrumMidiFilter m_filter;
    desktop::midi::MidiTimeMapper m_toSampleClock{1e-4};
    HitSink m_sink;
    HitSink m_observer;
    long m_played = 0;
};

}  // namespace webhost
