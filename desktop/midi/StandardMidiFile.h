#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Standard MIDI Files for drum takes. Writing: format 0, 480 ticks per quarter note at a fixed
// 120 BPM (960 ticks a second, so a tick is about a millisecond), every note on channel 10
// with a note-off kNoteLengthTicks after it, and the end of the track at the take's end.
// Reading: format 0 and 1 (the tracks play together) and 2 (each track a pattern with its own
// tempo map, played one after another), any tempo map, ticks per quarter or SMPTE division (24,
// 25, 29.97 or 30 frames a second), running status, system exclusive and meta events; time in
// proportion to the events. A malformed file is refused with a reason, never read past its end.
// Pure functions.

namespace desktop::midi {

constexpr int kTicksPerQuarter = 480;
constexpr int kMicrosecondsPerQuarter = 500000;  // 120 BPM
constexpr int kTicksPerSecond = kTicksPerQuarter * 1000000 / kMicrosecondsPerQuarter;
constexpr int kNoteLengthTicks = 48;  // 50 ms

struct DrumNote {
    double seconds;  // from the start of the take
    int note;        // 0 to 127
    int velocity;    // 1 to 127
};

// Seconds to the nearest tick of a written file.
int64_t secondsToTicks(double seconds);

// The file bytes: the notes (in any order) on channel 10 and the end of the track at
// `lengthSeconds` (or at the last note-off, if that is later).
std::vector<uint8_t> writeDrumMidiFile(const std::vector<DrumNote>& notes, double lengthSeconds);

// One note-on read from a file.
struct ReadNote {
    double seconds;
    int64_t tick;  // the absolute tick in its track (its pattern, in format 2)
    int track;
    int channel;  // 0 to 15
    int note;
    int velocity;
};

struct MidiFileContent {
    int format = 0;
    int trackCount = 0;
    int division = 0;             // ticks per quarter; negative for SMPTE
    std::vector<ReadNote> notes;  // note-ons with velocity above 0, by time
    double lengthSeconds = 0;     // the latest end of track; in format 2 the patterns' sum
};

// Reads a file's bytes; nullopt with a reason in `error` when it is not a readable MIDI file.
std::optional<MidiFileContent> readMidiFile(const uint8_t* bytes, size_t size, std::string& error);

// The notes that make a drum take: those on channel 10, or, if none is, those of the only track
// that has notes; empty when several tracks have notes and none is on channel 10.
std::vector<ReadNote> drumTrackNotes(const MidiFileContent& content);

}  // namespace desktop::midi
