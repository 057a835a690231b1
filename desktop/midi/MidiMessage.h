#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reading MIDI channel messages from raw bytes, as a MIDI port delivers them. Only note-ons
// and note-offs come out; everything else (clock and other real-time bytes, system exclusive,
// controllers, stray data bytes) is skipped without harm. A note-on with velocity 0 is a
// note-off. Running status is honoured across calls, as a serial MIDI line would send it.

namespace desktop::midi {

enum class NoteKind { on, off };

struct NoteEvent {
    NoteKind kind;
    int channel;   // 0 to 15 (channel 10 is 9)
    int note;      // 0 to 127
    int velocity;  // 1 to 127 for a note-on; the release velocity for a note-off
};

class MidiParser {
  public:
    // The notes in `bytes` (one message or several), in order.
    std::vector<NoteEvent> parse(const uint8_t* bytes, size_t size);
    // Calls `onNote(const NoteEvent&)` for each note in `bytes`, in order; allocates nothing
    // (for the audio thread).
    template <typename OnNote>
    void parseEach(const uint8_t* bytes, size_t size, OnNote&& onNote) {
        NoteEvent note{};
        for (size_t i = 0; i < size; ++i) {
            if (take(bytes[i], note)) onNote(note);
        }
    }
    // Forgets the running status (a port was reopened).
    void reset() { m_status = 0; }

  private:
    // Takes one byte; true when it completes a note, which is then in `note`.
    bool take(uint8_t byte, NoteEvent& note);

    uint8_t m_status = 0;  // the last channel status byte, 0 when none applies
    uint8_t m_data[2] = {0, 0};
    int m_dataCount = 0;
    bool m_inSysex = false;
};

}  // namespace desktop::midi
