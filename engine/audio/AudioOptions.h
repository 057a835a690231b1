#pragma once

#include <string>

// How the audio engine opens.

namespace engine {

class Clock;

struct AudioOptions {
    // open(options) only: a headless engine without a device, which the frame loop asks to
    // render (pull()), with the live delay of a device buffer of `bufferFrames` (32 to 4096).
    bool headless = false;
    int bufferFrames = 128;
    // Headless: the virtual clock that pull() renders up to (it must outlive the engine's
    // opening); without one the engine renders the frame counts it is given.
    const Clock* clock = nullptr;
    // Headless: what is mixed is heard this many frames later, as through a device's queue.
    int queuedFrames = 0;
    std::string capturePath;  // headless: write everything mixed to this WAV file
    // Frames added to one buffer for the live delay; below 0, the engine's own margin.
    int liveMarginFrames = -1;
};

}  // namespace engine
