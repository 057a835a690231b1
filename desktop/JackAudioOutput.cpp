#include "desktop/JackAudioOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace desktop {

std::unique_ptr<JackAudioOutput> JackAudioOutput::open(int sampleRate, std::string& error,
                                                       const char* clientName) {
    std::unique_ptr<JackAudioOutput> output(new JackAudioOutput());
    output->m_clientName = clientName;
    output->m_sampleRate = sampleRate;
    if (!output->connect(error)) return nullptr;
    output->m_interleaved.assign(static_cast<size_t>(engine::kMaxBufferFrames) * 2, 0.0f);
    return output;
}

bool JackAudioOutput::connect(std::string& error) {
    jack_client_t* client = midi::openJackClient(m_client, m_clientName.c_str());
    if (!client) {
        error = "no JACK server is running";
        return false;
    }
    const auto rate = static_cast<int>(jack_get_sample_rate(client));
    if (rate != m_sampleRate) {
        error = "the JACK server runs at " + std::to_string(rate) + " Hz, not " +
                std::to_string(m_sampleRate);
        closeClient();
        return false;
    }
    const char* names[] = {"out_left", "out_right"};
    for (int c = 0; c < 2; ++c) {
        m_ports[c] =
            jack_port_register(client, names[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!m_ports[c]) {
            error = "the JACK output ports could not be made";
            closeClient();
            return false;
        }
    }
    return true;
}

void JackAudioOutput::closeClient() {
    midi::closeJackClient(m_client);
    m_ports[0] = m_ports[1] = nullptr;
    // The port went with the client; the MIDI side connects a new one when it sees it gone.
    m_midiPort = nullptr;
}

JackAudioOutput::~JackAudioOutput() {
    stop();
    closeClient();
}

bool JackAudioOutput::start(engine::RenderFunction render, void* user) {
    if (!m_client.client || m_running) return false;
    m_render = render;
    m_user = user;
    m_started = activate();
    return m_started;
}

bool JackAudioOutput::activate() {
    jack_client_t* client = m_client.client;
    if (jack_set_process_callback(client, &JackAudioOutput::process, this) != 0 ||
        jack_activate(client) != 0) {
        return false;
    }
    m_running = true;
    // The server's first two playback ports, when it has any (the dummy backend has).
    if (const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsInput | JackPortIsPhysical)) {
        for (int c = 0; c < 2 && playback[c]; ++c) {
            jack_connect(client, jack_port_name(m_ports[c]), playback[c]);
        }
        jack_free(playback);
    }
    return true;
}

void JackAudioOutput::stop() {
    m_started = false;
    if (!m_running.exchange(false)) return;
    // Returns once no process call runs; a server that has gone runs none.
    if (m_client.client && !m_client.serverGone) jack_deactivate(m_client.client);
}

bool JackAudioOutput::reconnect(std::string& error) {
    if (!m_client.serverGone) return true;
    m_running = false;  // the old server runs no process call any more
    closeClient();
    if (!connect(error)) {
        m_client.serverGone = true;  // still none to play through
        return false;
    }
    // The new server counts its frames from its own start: no period of it is known yet.
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_periodSample.store(-1, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    if (m_started && !activate()) {
        error = "the JACK client could not be started";
        m_client.serverGone = true;  // tried again as a whole
        return false;
    }
    return true;
}

int JackAudioOutput::bufferFrames() const {
    return m_client.client ? static_cast<int>(jack_get_buffer_size(m_client.client)) : 0;
}

int JackAudioOutput::queuedFrames() const {
    if (!m_client.client || !m_ports[0]) return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(m_ports[0], JackPlaybackLatency, &range);
    return static_cast<int>(range.max);
}

std::string JackAudioOutput::describe() const {
    return "JACK, " + std::to_string(bufferFrames()) + " frames a period";
}

std::string JackAudioOutput::portName(int channel) const {
    return m_ports[channel] ? jack_port_name(m_ports[channel]) : std::string();
}

bool JackAudioOutput::sampleForFrame(uint32_t jackFrame, int64_t& sample) const {
    for (int tries = 0; tries < 100; ++tries) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const uint32_t frame = m_periodFrame.load(std::memory_order_relaxed);
        const int64_t at = m_periodSample.load(std::memory_order_relaxed);
        if (m_sequence.load(std::memory_order_acquire) != before) continue;
        if (at < 0) return false;
        sample = at + static_cast<int32_t>(jackFrame - frame);
        return true;
    }
    return false;
}

bool JackAudioOutput::mixPositionAt(double seconds, double& sample) const {
    jack_client_t* client = m_client.client;
    if (!client || m_client.serverGone) return false;
    // The server's clock need not be the steady clock (JACK2 reads CLOCK_MONOTONIC_RAW, which
    // NTP does not slew): the two are read side by side, the steady clock on both sides of the
    // server's, and the moment is moved by their difference.
    using namespace std::chrono;
    const double before = duration<double>(steady_clock::now().time_since_epoch()).count();
    const jack_time_t server = jack_get_time();
    const double after = duration<double>(steady_clock::now().time_since_epoch()).count();
    const double serverSeconds =
        static_cast<double>(server) * 1e-6 + (seconds - 0.5 * (before + after));
    if (serverSeconds <= 0.0) return false;
    const auto usecs = static_cast<jack_time_t>(std::llround(serverSeconds * 1e6));
    int64_t at = 0;
    if (!sampleForFrame(jack_time_to_frames(client, usecs), at)) return false;
    sample = static_cast<double>(at);
    return true;
}

bool JackAudioOutput::connectMidiInput(const std::string& sourcePort,
                                       midi::JackPeriodReader& reader, std::string& error) {
    disconnectMidiInput();
    jack_client_t* client = m_client.client;
    if (!client || m_client.serverGone) {
        error = "no JACK server is running";
        return false;
    }
    jack_port_t* port =
        jack_port_register(client, "drums in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port || jack_connect(client, sourcePort.c_str(), jack_port_name(port)) != 0) {
        if (port) jack_port_unregister(client, port);
        error = "the JACK MIDI port \"" + sourcePort + "\" could not be connected";
        return false;
    }
    m_midiReader.store(&reader, std::memory_order_release);
    m_midiPort.store(port, std::memory_order_release);
    return true;
}

void JackAudioOutput::disconnectMidiInput() {
    jack_port_t* port = m_midiPort.exchange(nullptr, std::memory_order_seq_cst);
    m_midiReader.store(nullptr, std::memory_order_seq_cst);
    waitForProcessCalls();
    if (port && m_client.client && !m_client.serverGone) {
        jack_port_unregister(m_client.client, port);
    }
}

bool JackAudioOutput::midiInputConnected(const std::string& sourcePort) const {
    jack_port_t* port = m_midiPort.load(std::memory_order_acquire);
    return port && m_client.client && !m_client.serverGone &&
           jack_port_connected_to(port, sourcePort.c_str());
}

void JackAudioOutput::waitForProcessCalls() const {
    const uint64_t begun = m_processBegun.load(std::memory_order_seq_cst);
    // A server that has gone, or a client not running, calls nothing more; else the call under
    // way ends within a period.
    for (int tries = 0; tries < 1000 && m_processEnded.load(std::memory_order_acquire) < begun;
         ++tries) {
        if (!m_running || m_client.serverGone) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int JackAudioOutput::process(uint32_t frameCount, void* self) {
    auto* out = static_cast<JackAudioOutput*>(self);
    out->m_processBegun.fetch_add(1, std::memory_order_seq_cst);
    auto* left = static_cast<float*>(jack_port_get_buffer(out->m_ports[0], frameCount));
    auto* right = static_cast<float*>(jack_port_get_buffer(out->m_ports[1], frameCount));
    const jack_nframes_t firstFrame = jack_last_frame_time(out->m_client.client);
    out->m_sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: being written
    out->m_periodFrame.store(firstFrame, std::memory_order_relaxed);
    out->m_periodSample.store(out->m_rendered, std::memory_order_relaxed);
    out->m_sequence.fetch_add(1, std::memory_order_acq_rel);
    // Notes of this period start their sounds before it is rendered.
    midi::JackPeriodReader* reader = out->m_midiReader.load(std::memory_order_seq_cst);
    jack_port_t* midiPort = out->m_midiPort.load(std::memory_order_seq_cst);
    if (reader && midiPort) {
        reader->readPeriod(jack_port_get_buffer(midiPort, frameCount), frameCount, firstFrame);
    }
    out->m_rendered += frameCount;
    // A period longer than the largest buffer the mixer takes is rendered in parts.
    uint32_t done = 0;
    while (done < frameCount) {
        const uint32_t n = std::min<uint32_t>(frameCount - done, engine::kMaxBufferFrames);
        float* mixed = out->m_interleaved.data();
        out->m_render(out->m_user, mixed, static_cast<int>(n));
        for (uint32_t f = 0; f < n; ++f) {
            left[done + f] = mixed[f * 2];
            right[done + f] = mixed[f * 2 + 1];
        }
        done += n;
    }
    out->m_processEnded.fetch_add(1, std::memory_order_release);
    return 0;
}

}  // namespace desktop
