#pragma once

// A JACK client that listens to audio streams and notes where each sound begins: its first
// non-zero sample after a stretch of exact silence. Each onset keeps its JACK frame and its
// time on JACK's own clock (microseconds of jack_get_time()), taken from the cycle it came in.
// It also counts the server's xruns.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class OnsetRecorder {
  public:
    struct Onset {
        jack_nframes_t frame = 0;
        jack_time_t usecs = 0;
    };

    // `silenceFrames`: the exact zeros that must come before a sample for it to start a sound.
    OnsetRecorder(const std::vector<std::string>& streamNames, jack_nframes_t silenceFrames,
                  size_t capacity = 4096);
    ~OnsetRecorder();
    OnsetRecorder(const OnsetRecorder&) = delete;
    OnsetRecorder& operator=(const OnsetRecorder&) = delete;

    bool ok() const { return m_client != nullptr; }
    jack_client_t* client() const { return m_client; }
    // Connects stream `stream`'s input to the output port `source`, waiting up to 20 s for its
    // client to become active; false if it did not.
    bool listenTo(int stream, const std::string& source);
    // The onsets so far (the process thread adds more meanwhile).
    std::vector<Onset> onsets(int stream) const;
    int xruns() const { return m_xruns.load(); }
    int rate() const { return static_cast<int>(jack_get_sample_rate(m_client)); }
    int period() const { return static_cast<int>(jack_get_buffer_size(m_client)); }

  private:
    struct Stream {
        jack_port_t* port = nullptr;
        std::vector<Onset> onsets;  // preallocated; the first `count` are written
        std::atomic<size_t> count{0};
        jack_nframes_t silence = 0;  // zeros seen since the last non-zero sample
    };
    static int process(jack_nframes_t frames, void* self);
    static int onXrun(void* self);

    jack_client_t* m_client = nullptr;
    std::vector<Stream> m_streams;
    jack_nframes_t m_silenceFrames;
    std::atomic<int> m_xruns{0};
};
