#pragma once

#include <optional>
#include <string>
#include <vector>

// General MIDI drum notes and the ten pads. Each pad answers to a few notes, its main note
// first (the one written when a take is exported); the notes marked * play a sound of their
// own on the pad (the kit's sound table has them), the others the pad's own sound:
//
//   pad  sound         notes
//   0    bass drum     36 Bass Drum 1, 35 Acoustic Bass Drum
//   1    tom 2         45 Low Tom, 47 Low-Mid Tom
//   2    floor tom     41 Low Floor Tom
//   3    tom 1         48 Hi-Mid Tom, 50 High Tom
//   4    snare         38 Acoustic Snare, 40 Electric Snare, 37 Side Stick*
//   5    tom 3         43 High Floor Tom
//   6    hi-hat        46 Open Hi-Hat, 42 Closed Hi-Hat*, 44 Pedal Hi-Hat* (both choke the open)
//   7    ride          51 Ride Cymbal 1, 59 Ride Cymbal 2, 53 Ride Bell*
//   8    crash (left)  57 Crash Cymbal 2, 52 Chinese Cymbal
//   9    crash (right) 49 Crash Cymbal 1, 55 Splash Cymbal
//
// Any other note plays nothing.

namespace desktop::midi {

struct PadNotes {
    int pad;
    std::vector<int> notes;  // main note first
    const char* description;
};

// The table above, by pad index.
const std::vector<PadNotes>& drumNoteTable();

// The pad a note plays, if any.
std::optional<int> padForNote(int note);

// The pad's main note (36 for the bass drum); -1 for an index that is not a pad.
int mainNoteForPad(int pad);

// A velocity as a share, velocity / 127, linear, 0 to 1 (the volume an imported note is
// recorded at; a played note's velocity picks its layer and gain from the kit's sound table).
float velocityShare(int velocity);

// The velocity that gives `share` of the pad's volume (the inverse, rounded, at least 1).
int velocityForShare(float share);

// The table as text for --midi-list.
std::string drumNoteTableText();

}  // namespace desktop::midi
