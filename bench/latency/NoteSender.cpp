/*
 * Plays a list of notes into a MIDI port at given JACK frames: send() hands over the list, the
 * process callback writes each note in the period it falls in, and written() returns the frames
 * really used.
 */
#include "bench/latency/NoteSender.h"

#include <jack/midiport.h>

NoteSender::NoteSender() {
    m_client = jack_client_open("drumsender", JackNoStartServer, nullptr);
    if (!m_client) return;
    m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &NoteSender::process, this);
    if (!m_port || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

NoteSender::~NoteSender() {
    if (m_client) jack_client_close(m_client);
}

// Replaces any list still playing. The frames must ascend, as process() stops at the first one not
// yet due.
void NoteSender::send(const std::vector<jack_nframes_t>& frames, uint8_t note) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames = frames;
    m_writtenAt.clear();
    m_writtenAt.reserve(frames.size());
    m_next = 0;
    m_note = note;
}

std::vector<jack_nframes_t> NoteSender::written() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writtenAt;
}

int NoteSender::process(jack_nframes_t frames, void* self) {
    auto* s = static_cast<NoteSender*>(self);
    void* buffer = jack_port_get_buffer(s->m_port, frames);
    jack_midi_clear_buffer(buffer);
    // The audio thread must not wait for the lock; notes due in a skipped period go out in the
    // next.
    std::unique_lock<std::mutex> lock(s->m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return 0;
    const jack_nframes_t start = jack_last_frame_time(s->m_client);
    while (s->m_next < s->m_frames.size()) {
        const jack_nframes_t due = s->m_frames[s->m_next];
        // The signed difference survives the frame counter's wrap. With start 1000 and 256 frames,
        // 1100 gets offset 100, 1256 waits, and a late 990 goes out at offset 0.
        if (static_cast<int32_t>(due - (start + frames)) >= 0) break;
        const jack_nframes_t offset = static_cast<int32_t>(due - start) > 0 ? due - start : 0;
        const uint8_t bytes[3] = {0x99, s->m_note, 127};
        jack_midi_event_write(buffer, offset, bytes, sizeof bytes);
        s->m_writtenAt.push_back(start + offset);  // reserved in send(): no allocation here
        ++s->m_next;
    }
    return 0;
}
