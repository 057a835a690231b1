#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

// The SDL sound device: 32-bit float stereo at the requested rate and buffer size (SDL converts
// if the hardware differs), calling the render function from SDL's audio thread, which is asked
// for real-time priority. Open and destroy on the main thread.

namespace engine {

class SdlAudioOutput final : public AudioOutput {
  public:
    // Opens the default device, paused; null (and `error` set) if it cannot be opened.
    static std::unique_ptr<SdlAudioOutput> open(int sampleRate, int bufferFrames,
                                                std::string& error);
    ~SdlAudioOutput() override;

    // Starts the device and logs once whether its thread runs with real-time priority.
    bool start(RenderFunction render, void* user) override;
    void stop() override;
    int bufferFrames() const override { return m_bufferFrames; }
    // SDL does not report the device's own queue: counted as the one buffer that plays while
    // the next is mixed.
    int queuedFrames() const override { return m_bufferFrames; }
    std::string describe() const override;

  private:
    SdlAudioOutput() = default;
    static void callback(void* self, uint8_t* stream, int byteCount);

    uint32_t m_device = 0;
    int m_bufferFrames = 0;
    int m_sampleRate = 0;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
    // Set by the first callback: the scheduling of SDL's audio thread.
    std::atomic<bool> m_threadSeen{false};
    std::atomic<int> m_threadPolicy{0};
    std::atomic<int> m_threadPriority{0};
};

// The host's sound output: the SDL device with a buffer of `bufferFrames` (kept within 32 to
// 4096), or, if no device opens, one log line and the silent stand-in.
std::unique_ptr<AudioOutput> openSoundOutput(int sampleRate, int bufferFrames);

}  // namespace engine
