#pragma once

#include <string>
#include <vector>

#include "OggVorbisWriter.h"

// The ten pad sounds, synthesised: mono, 48 kHz, peak below -1 dBFS, no DC, starting and
// ending on silence. Each is set to its own loudness (K-weighted, the loudest 400 ms), so the
// kit comes out mixed: bass drum and snare the strongest, the toms a little under them, the
// cymbals under the toms.

namespace assetgen {

struct PadSoundEntry {
    const char* file;                // name in "sounds", e.g. "kick.ogg"
    AudioClip (*make)(int variant);  // variant 0 .. kPadSoundVariants - 1
};

// The ten sounds, in pad order (pad 0 "kick.ogg" ... pad 9 "crash1.ogg").
const std::vector<PadSoundEntry>& padSoundTable();

// Every pad sound comes in this many takes that differ a little in pitch, tone and noise, as
// two hits on a real drum do. Take 0 is the file the kit table names; take v > 0 adds "_<v+1>"
// before the extension ("kick.ogg", "kick_2.ogg", ...). The app plays them in turn.
constexpr int kPadSoundVariants = 4;
std::string padSoundVariantFile(const std::string& file, int variant);

}  // namespace assetgen
