#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/runtime/backends/web/WebAudioPacing.h"
#include "engine/runtime/backends/web/WebAudioRing.h"

// The browser's sound through an audio worklet: a feeder thread runs the mixer into a ring in
// the shared wasm memory, and the worklet (web/js/audio-worklet.js) plays the ring on the
// browser's audio thread, one render quantum (128 frames) at a time, waking the feeder after
// each. The feeder mixes one quantum at a time as the worklet's reads pace it (WebAudioPacing).
// The output's clock is that pacing: the sample being mixed at a moment is what the worklet
// had read when its count last moved, plus the ring's target level since then, so the audio
// engine maps a live hit onto what the worklet has consumed, as a device's own clock would.
// The page's script (web/js/audio.js) owns the AudioContext and starts it on the first gesture.

namespace engine {

class WebAudioOutput final : public AudioOutput {
  public:
    static constexpr int kQuantumFrames = static_cast<int>(WebAudioPacing::kQuantumFrames);

    // `deviceFrames` is what the browser's device takes at once (its context's base latency):
    // the worklet is asked for that many frames, in whole quanta, in a burst, so the ring holds
    // them and a floor of two quanta when the burst comes.
    WebAudioOutput(int sampleRate, int deviceFrames);
    ~WebAudioOutput() override;

    // Starts the feeder and asks the page for the worklet; false if the page has none.
    bool start(RenderFunction render, void* user) override;
    void stop() override;
    // One quantum per mix: the mixer runs at most one quantum ahead of its evenly paced line.
    int bufferFrames() const override { return kQuantumFrames; }
    // The ring's average level plus what the browser reports for its own output path.
    int queuedFrames() const override;
    std::string describe() const override;
    // The pacing's line: the sample the feeder mixes at `seconds` of the steady clock.
    bool mixPositionAt(double seconds, double& sample) const override;

    // The ring's counts, for the log and the tests: reads the worklet could not fill.
    uint32_t shortReads() const { return m_ring.shortReads(); }

  private:
    // The thread that runs the mixer: one quantum into the ring; the ring up to its fill level.
    void mixQuantum();
    void feedOnce();
    void feed();
    // The feeder: the pacing's line for mixPositionAt.
    void publishLine();

    const int m_burstFrames;
    const double m_framesPerSecond;
    WebAudioPacing m_pacing;  // the feeder's
    int64_t m_readTotal = 0;  // the feeder's: the reader's count without its wrap
    uint32_t m_lastRead = 0;
    uint32_t m_lastShortReads = 0;
    // The pacing's line, for any thread, under a sequence count (odd while written).
    std::atomic<uint64_t> m_lineSequence{0};
    std::atomic<int64_t> m_lineReadSample{0};
    std::atomic<double> m_lineReadSeconds{0.0};
    std::atomic<bool> m_lineReadSeen{false};
    std::atomic<int> m_floorFrames{0};
    WebAudioRing m_ring;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
    std::atomic<bool> m_quit{false};
    // Written by the page: the context's base and output latency in frames.
    std::atomic<int32_t> m_browserLatencyFrames{0};
    std::thread m_feeder;
};

}  // namespace engine
