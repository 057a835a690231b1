#pragma once

// Something that calls the mixer for buffers on its own thread: a sound device, or the paced
// silent stand-in used when no device opens. Destroying it stops the calls before it returns.

namespace engine {

// Fills `frameCount` interleaved stereo float frames; called on the output's audio thread.
using RenderFunction = void (*)(void* user, float* out, int frameCount);

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Frames per buffer the output asks for.
    virtual int bufferFrames() const = 0;
};

}  // namespace engine
