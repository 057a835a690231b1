#pragma once

#include <string>

// How the audio engine opens its output.

namespace engine {

struct AudioOptions {
    int bufferFrames = 128;   // frames per device buffer, 32 to 4096
    bool headless = false;    // no device: the frame loop pulls the mixer with pull()
    std::string capturePath;  // headless: write everything mixed to this WAV file
};

}  // namespace engine
