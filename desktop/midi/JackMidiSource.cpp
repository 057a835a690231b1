/*
 * Opens a client with one input port, connects the chosen port to it, and passes the messages of
 * each period to the callback with their times. Opening sets up the state that process reads
 * before the client is activated, since process runs on JACK's thread from then on; closing the
 * client ends those calls before the port is forgotten.
 */
#include "desktop/midi/JackMidiSource.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>

namespace desktop::midi {

std::vector<std::string> JackMidiSource::listPorts() {
    std::vector<std::string> names;
    JackClientSlot slot;
    jack_client_t* client = openJackClient(slot, "drumkit-list");
    if (!client) return names;
    // Ports that send are outputs in JACK's terms. The result is null when there are none,
    // otherwise a null-terminated array to be freed here.
    if (const char** ports =
            jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        for (const char** p = ports; *p; ++p) names.emplace_back(*p);
        jack_free(ports);
    }
    closeJackClient(slot);
    return names;
}

JackMidiSource::~JackMidiSource() {
    close();
}

bool JackMidiSource::open(const std::string& sourcePort, Callback callback, std::string& error) {
    close();
    jack_client_t* client = openJackClient(m_client, "drumkit");
    if (!client) {
        error = "no JACK server is running";
        return false;
    }
    m_callback = std::move(callback);
    m_source = sourcePort;
    m_rate = jack_get_sample_rate(client);
    m_sawFrame = false;
    m_frameBase = 0;
    m_port = jack_port_register(client, "drums in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // The order matters: the process callback must be set while the client is inactive, and JACK
    // connects only the ports of active clients. The first failure skips the rest, and close()
    // undoes what was done.
    if (!m_port || jack_set_process_callback(client, &JackMidiSource::process, this) != 0 ||
        jack_activate(client) != 0 ||
        jack_connect(client, sourcePort.c_str(), jack_port_name(m_port)) != 0) {
        error = "the JACK MIDI port \"" + sourcePort + "\" could not be connected";
        close();
        return false;
    }
    return true;
}

void JackMidiSource::close() {
    closeJackClient(m_client);  // deactivates first: no callback after this
    m_port = nullptr;
}

bool JackMidiSource::portStillThere() const {
    return m_client.client && !m_client.serverGone &&
           jack_port_by_name(m_client.client, m_source.c_str()) != nullptr;
}

int JackMidiSource::process(uint32_t frameCount, void* self) {
    auto* s = static_cast<JackMidiSource*>(self);
    const uint32_t start = jack_last_frame_time(s->m_client.client);
    // A start below the last one means the 32-bit counter wrapped: 4294967000 followed by 728 adds
    // 2^32, so the 64-bit frames go on rising.
    if (s->m_sawFrame && start < s->m_lastFrame) s->m_frameBase += uint64_t{1} << 32;
    s->m_lastFrame = start;
    s->m_sawFrame = true;
    void* buffer = jack_port_get_buffer(s->m_port, frameCount);
    const uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return 0;
    // Read once, so the messages of a period share one steady time.
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        const uint64_t frame = s->m_frameBase + start + event.time;
        const double frameSeconds = static_cast<double>(frame) / s->m_rate;
        // The last argument is summed in 32 bits and may wrap, while the frame behind frameSeconds
        // is summed in 64.
        s->m_callback(event.buffer, event.size, frameSeconds, steady, start + event.time);
    }
    return 0;
}

}  // namespace desktop::midi
