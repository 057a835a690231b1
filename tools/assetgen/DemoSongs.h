#pragma once

#include <vector>

#include "OggVorbisWriter.h"

// Short play-along songs without drums (bass, chords and a lead), synthesised here so the music
// library has something to offer on a fresh machine. Stereo, 48 kHz, 60 to 120 seconds each.

namespace assetgen {

struct DemoSongEntry {
    const char* file;   // name in "music", e.g. "night_drive.ogg"
    const char* title;  // written as the TITLE tag
    double bpm;
};

// The songs, each at its own tempo.
const std::vector<DemoSongEntry>& demoSongTable();

// Renders the song of the given table index (title set).
AudioClip renderDemoSong(size_t index);

}  // namespace assetgen
