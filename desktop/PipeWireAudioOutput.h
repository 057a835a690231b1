#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/SoundServerOutput.h"
#include "engine/audio/AudioOutput.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;

// The mixer's sound through the user's PipeWire server: a playback stream of 32-bit float stereo
// at the mixer's rate whose process callback, on PipeWire's real-time data thread, renders each
// quantum in the graph cycle that plays it. The stream asks the graph for a quantum of the
// buffer size (node.latency); the graph may run another (a smaller one another client asked
// for, or one the user forced), which then is the buffer. The graph's own clock, as the stream
// reports it each cycle (the cycle's start on the monotonic clock), places a moment on the
// mixer's sample clock (mixPositionAt).

namespace desktop {

class PipeWireAudioOutput final : public engine::AudioOutput, public SoundServerOutput {
  public:
    // Connects to the user's PipeWire server; nullptr, with the reason in `error`, when none
    // runs or it has no audio sink to play into.
    static std::unique_ptr<PipeWireAudioOutput> open(int sampleRate, int bufferFrames,
                                                     std::string& error);
    ~PipeWireAudioOutput() override;

    // Makes the stream, which the session manager links to the default sink; its cycles
    // begin once it has.
    bool start(engine::RenderFunction render, void* user) override;
    void stop() override;
    // The graph's quantum in the last cycle (the one asked for before the first).
    int bufferFrames() const override;
    // The graph's delay from the stream to the device, in the mixer's frames.
    int queuedFrames() const override;
    std::string describe() const override;
    // The first sample of the last cycle's buffer plus the frames the graph's clock has run
    // since that cycle began.
    bool mixPositionAt(double seconds, double& sample) const override;
    const char* serverName() const override { return "PipeWire"; }
    // Once gone, no cycle runs any more.
    bool serverGone() const override { return m_serverGone.load(std::memory_order_acquire); }
    // Connects to the server now running (it needs a sink too) and makes the stream again.
    bool reconnect(std::string& error) override;

  private:
    PipeWireAudioOutput() = default;
    bool connect(std::string& error);
    // The connection to the server, and its end; the stream, when started.
    bool connectCore(std::string& error);
    void disconnectCore();
    bool createStream();
    // Whether the server has a node of the class Audio/Sink; the thread loop's lock held.
    bool hasAudioSink();
    void destroyStream();
    static void onProcess(void* self);
    static void onCoreError(void* self, uint32_t id, int seq, int res, const char* message);
    // Logs the scheduling of the thread the process calls run on.
    void reportThread();

    int m_sampleRate = 0;
    int m_requestedFrames = 0;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    struct Listeners;  // the loop's hooks into the core and the stream
    std::unique_ptr<Listeners> m_listeners;
    engine::RenderFunction m_render = nullptr;
    bool m_started = false;  // between start() and stop(); main thread
    void* m_user = nullptr;
    // Data thread only: the frames rendered since start.
    int64_t m_rendered = 0;
    // The last cycle: its start on the monotonic clock (ns) and the mixer sample rendered into
    // it, published under a sequence count so a reader never sees one without the other.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<int64_t> m_cycleNanos{0};
    std::atomic<int64_t> m_cycleSample{-1};
    std::atomic<int> m_quantum{0};
    std::atomic<int> m_delayFrames{0};
    std::atomic<bool> m_serverGone{false};
};

}  // namespace desktop
