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
    SilentOutput(int sampleRate, int bufferFrames);
    ~SilentOutput() override;

    // Starts the thread. Main thread.
    bool start(RenderFunction render, void* user) override;
    // Stops the thread. Main thread.
    void stop() override;
    int bufferFrames() const override { return m_bufferFrames; }
    int queuedFrames() const override { return 0; }
    std::string describe() const override { return "silent stand-in"; }

  private:
    void run();

    int m_sampleRate;
    int m_bufferFrames;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
    std::vector<float> m_buffer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace engine
