#pragma once

#include <algorithm>
#include <string>

// Where the mixed sound goes: a device that calls the mixer on its own thread. The host picks
// one (a sound device, a JACK client, the paced silent stand-in) and hands it to the audio
// engine, which starts it and stops it; headless, there is none and the frame loop asks the
// engine to render. Destroying an output stops its calls before it returns.

namespace engine {

// Fills `frameCount` interleaved stereo float frames; called on the output's audio thread.
using RenderFunction = void (*)(void* user, float* out, int frameCount);

inline constexpr int kMinBufferFrames = 32;
inline constexpr int kMaxBufferFrames = 4096;

inline int clampBufferFrames(int frames) {
    return std::clamp(frames, kMinBufferFrames, kMaxBufferFrames);
}

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Starts calling `render` for buffers (on the output's own thread); false if it cannot.
    // Main thread, once.
    virtual bool start(RenderFunction render, void* user) = 0;
    // Stops the calls: none runs after this returns. Main thread.
    virtual void stop() = 0;

    // Frames per buffer.
    virtual int bufferFrames() const = 0;
    // Frames still ahead of a buffer in the device when that buffer is mixed: its first frame
    // leaves the device this many frames after the mix. Any thread.
    virtual int queuedFrames() const = 0;
    // What it is, for the log.
    virtual std::string describe() const = 0;
    // The sample being mixed at `seconds` of the monotonic clock (std::chrono::steady_clock),
    // by the output's own clock: the first sample of the buffer under way plus the frames its
    // clock has run since that buffer began. False when the output has no clock of its own (the
    // engine then estimates it from the callbacks). Any thread, the output's callback too;
    // real-time safe.
    virtual bool mixPositionAt(double seconds, double& sample) const {
        (void)seconds;
        (void)sample;
        return false;
    }
};

}  // namespace engine
