#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

// The SDL sound device: 32-bit float stereo at the requested rate and buffer size (SDL converts
// if the hardware differs), calling the render function from SDL's audio thread. Open and
// destroy on the main thread.

namespace engine {

class SdlAudioOutput final : public AudioOutput {
  public:
    // Opens and starts the default device; null (and `error` set) if it cannot be opened.
    static std::unique_ptr<SdlAudioOutput> open(int sampleRate, int bufferFrames,
                                                RenderFunction render, void* user,
                                                std::string& error);
    ~SdlAudioOutput() override;

    int bufferFrames() const override { return m_bufferFrames; }

  private:
    SdlAudioOutput() = default;
    static void callback(void* self, uint8_t* stream, int byteCount);

    uint32_t m_device = 0;
    int m_bufferFrames = 0;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
};

}  // namespace engine
