#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/SoundServerOutput.h"
#include "desktop/midi/JackClient.h"
#include "desktop/midi/JackMidiHost.h"
#include "engine/audio/AudioOutput.h"

typedef struct _jack_port jack_port_t;

// The mixer's sound through a JACK server: a client with two output ports, connected to the
// server's first two playback ports, whose process callback renders each period. Its buffer
// is the server's period; the server must run at the mixer's rate. When the server goes away
// (it stopped, or died) the output says so, and reconnect() makes a new client of the server
// started again, which renders on from the sample the mixer had reached. The server's own
// frame clock places a moment on the mixer's sample clock (mixPositionAt). A MIDI input port
// of the same client is read in the process call before the period is rendered, so a note can
// start its sound in the very period it arrives in.

namespace desktop {

class JackAudioOutput final : public engine::AudioOutput,
                              public midi::JackMidiHost,
                              public SoundServerOutput {
  public:
    // Opens a client of the running server; nullptr (with the reason in `error`) without one,
    // or when its rate is not `sampleRate`.
    static std::unique_ptr<JackAudioOutput> open(int sampleRate, std::string& error,
                                                 const char* clientName = "drumkit-out");
    ~JackAudioOutput() override;

    bool start(engine::RenderFunction render, void* user) override;
    void stop() override;
    int bufferFrames() const override;
    int queuedFrames() const override;
    std::string describe() const override;
    // By the server's frame clock (jack_get_time, jack_time_to_frames) and the period rendered
    // last.
    bool mixPositionAt(double seconds, double& sample) const override;

    bool connectMidiInput(const std::string& sourcePort, midi::JackPeriodReader& reader,
                          std::string& error) override;
    void disconnectMidiInput() override;
    bool midiInputConnected(const std::string& sourcePort) const override;

    // "client:port" of the left and right outputs.
    std::string portName(int channel) const;
    const char* serverName() const override { return "JACK"; }
    bool serverGone() const override { return m_client.serverGone; }
    // A client of the server now running, rendering as before once it runs.
    bool reconnect(std::string& error) override;
    // The mixer sample that goes out at JACK frame `jackFrame` (32 bits, as JACK counts), by the
    // period rendered last; false before the first. The mixer's clock counts the frames this
    // output has rendered since it started. Any thread.
    bool sampleForFrame(uint32_t jackFrame, int64_t& sample) const;

  private:
    JackAudioOutput() = default;
    // Opens the client and its ports; false with the reason.
    bool connect(std::string& error);
    // Starts the process calls and wires the ports to the server's playback ports.
    bool activate();
    void closeClient();
    static int process(uint32_t frameCount, void* self);
    // Waits until no process call that began before now is running.
    void waitForProcessCalls() const;

    std::string m_clientName;
    int m_sampleRate = 0;
    midi::JackClientSlot m_client;
    jack_port_t* m_ports[2] = {nullptr, nullptr};
    engine::RenderFunction m_render = nullptr;
    void* m_user = nullptr;
    std::vector<float> m_interleaved;  // room for the largest period, made before the first
    std::atomic<bool> m_running{false};
    bool m_started = false;  // between start() and stop(); main thread
    // The last period's first JACK frame and the mixer sample rendered into it, published under
    // a sequence count so a reader never sees one without the other.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<uint32_t> m_periodFrame{0};
    std::atomic<int64_t> m_periodSample{-1};
    int64_t m_rendered = 0;  // process thread only
    // The MIDI input port and its reader, read by the process call.
    std::atomic<jack_port_t*> m_midiPort{nullptr};
    std::atomic<midi::JackPeriodReader*> m_midiReader{nullptr};
    std::atomic<uint64_t> m_processBegun{0};
    std::atomic<uint64_t> m_processEnded{0};
};

}  // namespace desktop
