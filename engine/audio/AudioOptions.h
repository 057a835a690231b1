#pragma once

#include <string>

// How the audio engine opens.

namespace engine {

struct AudioOptions {
    // open(options) only: a headless engine without a device or clock, pulled by frame
    // counts, with the live delay of a device buffer of `bufferFrames` (32 to 4096).
    bool headless = false;
    int bufferFrames = 128;
    std::string capturePath;  // pulled outputs: write everything mixed to this WAV file
    // Frames added to one buffer for the live delay; below 0, the engine's own margin.
    int liveMarginFrames = -1;
};

}  // namespace engine
