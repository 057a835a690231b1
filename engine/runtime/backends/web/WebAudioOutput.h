#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/runtime/backends/web/WebAudioRing.h"

// The browser's sound through an audio worklet: a feeder thread runs the mixer into a ring in
// the shared wasm memory, and the worklet (web/js/audio-worklet.js) plays the ring on the
// browser's audio thread, one render quantum (128 frames) at a time. After each quantum the
// worklet wakes the feeder, which tops the ring up to its fill level in quanta, so the mixer
// runs as often as the worklet consumes and the audio engine's sample clock follows what the
// worklet has played, as a device callback feeds it on the desktop. The page's script
// (web/js/audio.js) owns the AudioContext and starts it on the first gesture.

namespace engine {

class WebAudioOutput final : public AudioOutput {
  public:
    static constexpr int kQuantumFrames = 128;

    // `deviceFrames` is what the browser's device takes at once (its context's base latency):
    // the worklet is asked for that many frames in a burst of quanta, so the ring is kept that
    // many frames, in whole quanta, and one quantum more ahead of it.
    WebAudioOutput(int sampleRate, int deviceFrames);
    ~WebAudioOutput() override;

    // Starts the feeder and asks the page for the worklet; false if the page has none.
    bool start(RenderFunction render, void* user) override;
    void stop() override;
    // The device's burst in whole quanta: the mixer runs that far ahead of its line at once,
    // so a live hit must land beyond it.
    int bufferFrames() const override { return m_burstFrames; }
    // The ring's fill level plus what the browser reports for its own output path.
    int queuedFrames() const override;
    std::string describe() const override;

    // The ring's counts, for the log and the tests: reads the worklet could not fill.
    uint32_t shortReads() const { return m_ring.shortReads(); }

  private:
    // Tops the ring up to the fill level in quanta; the thread that runs the mixer.
    void feedOnce();
    void feed();

    const int m_sampleRate;
    const int m_burstFrames;
    const int m_fillFrames;
    WebAudioRing m_ring;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
    std::atomic<bool> m_quit{false};
    // Written by the page: the context's base and output latency in frames.
    std::atomic<int32_t> m_browserLatencyFrames{0};
    std::thread m_feeder;
};

}  // namespace engine
