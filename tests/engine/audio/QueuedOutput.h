#pragma once

#include "engine/audio/AudioOutput.h"

// A pulled output that behaves like a device with a queue: what has been mixed is heard
// `queuedFrames` later. For tests of what the engine reports as heard.
class QueuedOutput final : public engine::AudioOutput {
  public:
    explicit QueuedOutput(const engine::Clock* clock, int queuedFrames = 256)
        : m_clock(clock), m_queued(queuedFrames) {}
    bool start(engine::RenderFunction, void*) override { return true; }
    void stop() override {}
    int bufferFrames() const override { return 128; }
    int queuedFrames() const override { return m_queued; }
    bool isPulled() const override { return true; }
    const engine::Clock* clock() const override { return m_clock; }
    std::string describe() const override { return "queued"; }

  private:
    const engine::Clock* m_clock;
    int m_queued;
};
