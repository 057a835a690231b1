/*
 * Finds sound onsets on JACK's process thread and lets another thread read them without a lock.
 * The constructor sizes each stream's buffer before activation, so process() allocates nothing. It
 * fills the next slot and then raises that stream's count; onsets() copies only the counted slots.
 */
#include "bench/latency/OnsetRecorder.h"

#include "bench/latency/JackPorts.h"

OnsetRecorder::OnsetRecorder(const std::vector<std::string>& streamNames,
                             jack_nframes_t silenceFrames, size_t capacity)
    : m_streams(streamNames.size()), m_silenceFrames(silenceFrames) {
    m_client = jack_client_open("onsets", JackNoStartServer, nullptr);
    if (!m_client) return;
    for (size_t s = 0; s < m_streams.size(); ++s) {
        m_streams[s].port = jack_port_register(m_client, streamNames[s].c_str(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_streams[s].onsets.resize(capacity);
        // Starting at the threshold lets a sound in the very first sample count as an onset.
        m_streams[s].silence = silenceFrames;
    }
    jack_set_process_callback(m_client, &OnsetRecorder::process, this);
    jack_set_xrun_callback(m_client, &OnsetRecorder::onXrun, this);
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

OnsetRecorder::~OnsetRecorder() {
    if (m_client) jack_client_close(m_client);
}

bool OnsetRecorder::listenTo(int stream, const std::string& source) {
    return connectPorts(m_client, source,
                        jack_port_name(m_streams[static_cast<size_t>(stream)].port));
}

std::vector<OnsetRecorder::Onset> OnsetRecorder::onsets(int stream) const {
    const Stream& s = m_streams[static_cast<size_t>(stream)];
    return {s.onsets.begin(), s.onsets.begin() + static_cast<long>(s.count.load())};
}

int OnsetRecorder::process(jack_nframes_t frames, void* self) {
    auto* r = static_cast<OnsetRecorder*>(self);
    jack_nframes_t start = 0;
    jack_time_t startUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0;
    // Without cycle times no onset can be dated, so the cycle is skipped and the silence counts
    // stay.
    if (jack_get_cycle_times(r->m_client, &start, &startUsecs, &nextUsecs, &periodUsecs) != 0) {
        return 0;
    }
    for (Stream& s : r->m_streams) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(s.port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (in[i] == 0.0f) {
                ++s.silence;
                continue;
            }
            const size_t n = s.count.load(std::memory_order_relaxed);
            // With a threshold of 960, a sample after 959 zeros continues the old sound. Once the
            // buffer is full, further onsets are dropped.
            if (s.silence >= r->m_silenceFrames && n < s.onsets.size()) {
                // Frames of this cycle are spread evenly over its span on JACK's clock.
                const double into = static_cast<double>(nextUsecs - startUsecs) * i / frames;
                // For i = 64 in a 256-frame cycle spanning 5333 microseconds, into is 1333.25 and
                // 1333 is added.
                s.onsets[n] = {start + i, startUsecs + static_cast<jack_time_t>(into + 0.5)};
                // Release order makes the slot's contents visible to a reader that sees the new
                // count.
                s.count.store(n + 1, std::memory_order_release);
            }
            s.silence = 0;
        }
    }
    return 0;
}

int OnsetRecorder::onXrun(void* self) {
    ++static_cast<OnsetRecorder*>(self)->m_xruns;
    return 0;
}
