#pragma once

#include "engine/audio/AudioOutput.h"

// The output of a headless run: no device and no thread. The frame loop pulls the audio engine,
// which mixes every whole sample up to the virtual clock's time (or, without a clock, the frame
// counts it is given), so a run gives the same samples every time.

namespace engine {

class HeadlessOutput final : public AudioOutput {
  public:
    // `clock` (may be null) is the virtual clock that the frame loop advances; it must outlive
    // the output. `bufferFrames` is the buffer a device would have, which sets the live delay.
    explicit HeadlessOutput(const Clock* clock = nullptr, int bufferFrames = 128)
        : m_clock(clock), m_bufferFrames(clampBufferFrames(bufferFrames)) {}

    bool start(RenderFunction, void*) override { return true; }
    void stop() override {}
    int bufferFrames() const override { return m_bufferFrames; }
    int queuedFrames() const override { return 0; }  // what is mixed counts as heard
    bool isPulled() const override { return true; }
    const Clock* clock() const override { return m_clock; }
    std::string describe() const override { return "headless"; }

  private:
    const Clock* m_clock;
    int m_bufferFrames;
};

}  // namespace engine
