#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/midi/MidiMessage.h"

// From raw MIDI bytes to pad hits: note-ons on the chosen channel whose note is in the drum
// note table. Pure, one thread at a time.

namespace desktop::midi {

constexpr int kAllChannels = -1;
constexpr int kDrumChannel = 9;  // channel 10, counted from 0

struct PadHit {
    int pad;              // 0 to 9
    float velocityShare;  // velocity / 127
    int note;
    int velocity;
};

class DrumMidiFilter {
  public:
    // `channel`: 0 to 15, or kAllChannels.
    explicit DrumMidiFilter(int channel = kDrumChannel) : m_channel(channel) {}

    std::vector<PadHit> hits(const uint8_t* bytes, size_t size);
    // Note-ons on the channel whose note no pad answers to, so far.
    int unmappedNotes() const { return m_unmapped; }

  private:
    MidiParser m_parser;
    int m_channel;
    int m_unmapped = 0;
};

}  // namespace desktop::midi
