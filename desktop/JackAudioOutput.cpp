#include "desktop/JackAudioOutput.h"

#include <jack/jack.h>

#include <cstring>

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

int JackAudioOutput::process(uint32_t frameCount, void* self) {
    auto* out = static_cast<JackAudioOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(out->m_ports[0], frameCount));
    auto* right = static_cast<float*>(jack_port_get_buffer(out->m_ports[1], frameCount));
    out->m_sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: being written
    out->m_periodFrame.store(jack_last_frame_time(out->m_client.client), std::memory_order_relaxed);
    out->m_periodSample.store(out->m_rendered, std::memory_order_relaxed);
    out->m_sequence.fetch_add(1, std::memory_order_acq_rel);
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
    return 0;
}

}  // namespace desktop
