#pragma once

#include <vector>

#include "OggVorbisWriter.h"

// The ten pad sounds, synthesised: mono, 48 kHz, peak below -1 dBFS, no DC, starting and
// ending on silence.

namespace assetgen {

struct PadSoundEntry {
    const char* file;  // name in "sounds", e.g. "kick.ogg"
    AudioClip (*make)();
};

// The ten sounds, in pad order (pad 0 "kick.ogg" ... pad 9 "crash1.ogg").
const std::vector<PadSoundEntry>& padSoundTable();

}  // namespace assetgen
