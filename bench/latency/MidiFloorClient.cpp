/*
 * Registers a MIDI input and an audio output, then turns notes into clicks inside JACK's process
 * callback; a failed setup closes the client, so ok() covers ports and activation too.
 */
#include "bench/latency/MidiFloorClient.h"

#include <jack/midiport.h>

MidiFloorClient::MidiFloorClient() {
    m_client = jack_client_open("midifloor", JackNoStartServer, nullptr);
    if (!m_client) return;
    m_in = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    m_out = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &MidiFloorClient::process, this);
    if (!m_in || !m_out || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

MidiFloorClient::~MidiFloorClient() {
    if (m_client) jack_client_close(m_client);
}

int MidiFloorClient::process(jack_nframes_t frames, void* self) {
    auto* f = static_cast<MidiFloorClient*>(self);
    void* midi = jack_port_get_buffer(f->m_in, frames);
    auto* out = static_cast<float*>(jack_port_get_buffer(f->m_out, frames));
    // JACK does not clear output buffers, so an old click could sound again without this.
    for (jack_nframes_t i = 0; i < frames; ++i) out[i] = 0.0f;
    const uint32_t count = jack_midi_get_event_count(midi);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // The mask drops the channel, so 0x99 passes as 0x90. A note-on with velocity 0 means
        // note-off and gets no click.
        if (jack_midi_event_get(&event, midi, i) == 0 && event.size == 3 &&
            (event.buffer[0] & 0xF0) == 0x90 && event.buffer[2] > 0 && event.time < frames) {
            out[event.time] = 1.0f;
        }
    }
    return 0;
}
