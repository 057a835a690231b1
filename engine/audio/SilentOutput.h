#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/AudioOutput.h"

// Stands in for a sound device that would not open: a thread renders one buffer per buffer
// duration of real time and discards it, so sounds, music position and the sample clock run as
// with a device, only silently. Not for headless runs, which are pulled instead.

namespace engine {

class SilentOutput final : public AudioOutput {
  public:
    // Starts rendering at once. Main thread.
    SilentOutput(int sampleRate, int bufferFrames, RenderFunction render, void* user);
    // Stops the thread. Main thread.
    ~SilentOutput() override;

    int bufferFrames() const override { return m_bufferFrames; }

  private:
    void run();

    int m_sampleRate;
    int m_bufferFrames;
    RenderFunction m_render;
    void* m_user;
    std::vector<float> m_buffer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace engine
