#pragma once

#include <algorithm>
#include <string>

// Where the mixed sound goes. The host picks one (a sound device, the paced silent stand-in, or
// the headless output that the frame loop pulls) and hands it to the audio engine, which starts
// it and stops it. Destroying an output stops its calls before it returns.

namespace engine {

class Clock;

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
    // True when nothing renders on its own: the host's frame loop pulls the engine instead.
    virtual bool isPulled() const { return false; }
    // A pulled output's virtual clock; null when it is pulled by frame counts only.
    virtual const Clock* clock() const { return nullptr; }
    // What it is, for the log.
    virtual std::string describe() const = 0;
};

}  // namespace engine
