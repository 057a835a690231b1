#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes float audio as Ogg Vorbis with a fixed stream serial number, so the same samples
// always give the same bytes (a random serial would change every file on every build).

namespace assetgen {

struct AudioClip {
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    std::string title;           // written as the TITLE comment when not empty
};

// Encodes the clip at the given quality (-0.1 .. 1.0); `serial` identifies the Ogg stream.
// Returns no bytes if the encoder refuses the settings.
std::vector<uint8_t> encodeOggVorbis(const AudioClip& clip, float quality, int serial);

}  // namespace assetgen
