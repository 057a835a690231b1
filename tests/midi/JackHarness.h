#pragma once

// A JACK server of a test's own, with the dummy backend, a client that writes MIDI messages at
// chosen frames, and one that notes the onsets on its inputs. The server's program is
// DRUMKIT_JACKD.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/JackServerSlot.h"
#include "tests/support/ProcessGroup.h"

// Waits for `ready` for up to `seconds` of wall time; only for things that happen outside the
// program (a server starting, messages crossing it), never to judge how fast anything is.
template <class F>
bool waitFor(F ready, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A JACK server of our own, with the dummy backend, stopped when the test ends (and when the
// test's process dies: the server is told to end with it). Its name comes from the machine's
// pool (tests/support/JackServerSlot.h). A real-time one (its clients' process threads
// scheduled as such, where the user may) keeps its periods on time on a busy machine.
class JackServer {
  public:
    enum class Scheduling { normal, realtime };
    explicit JackServer(int periodFrames, int rate = 48000,
                        Scheduling scheduling = Scheduling::normal)
        : m_period(periodFrames), m_rate(rate), m_scheduling(scheduling) {
        // Clients look for the server by this name; without a free one they find none.
        const std::string name = m_slot.name().empty() ? "drumkit-jack-none" : m_slot.name();
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        start();
    }
    ~JackServer() { stop(SIGTERM); }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts the server; after stop(), again under the same name, where its clients look.
    void start() {
        if (m_pid > 0 || m_slot.name().empty()) return;
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            const std::string period = std::to_string(m_period);
            const std::string rateText = std::to_string(m_rate);
            std::freopen("/dev/null", "w", stdout);
            std::freopen(logPath().c_str(), "w", stderr);
            const char* mode = m_scheduling == Scheduling::realtime ? "-R" : "--no-realtime";
            ::execl(DRUMKIT_JACKD, "jackd", "-n", m_slot.name().c_str(), mode, "-d", "dummy", "-r",
                    rateText.c_str(), "-p", period.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(m_pid, m_pid);
    }
    // Ends the server with `signal` (SIGKILL: as if it crashed) and waits for it, a few seconds
    // at most before it is killed.
    void stop(int signal) {
        endProcessGroup(m_pid, signal, 10);
        m_pid = -1;
    }
    const std::string& name() const { return m_slot.name(); }
    // Why no client reaches the server: no free name, or jackd's last words when it has ended.
    std::string failure() {
        if (m_slot.name().empty()) {
            return "no free JACK server name: other runs on this machine held all " +
                   std::to_string(JackServerSlot::kSlots);
        }
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0) {
            return "jackd runs as " + m_slot.name() + " but took no client";
        }
        m_pid = -1;
        std::string said;
        if (FILE* log = std::fopen(logPath().c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, log)) said += line;
            std::fclose(log);
        }
        return "jackd " + m_slot.name() + " ended: " + said;
    }

  private:
    std::string logPath() const { return "/tmp/" + m_slot.name() + ".log"; }

    JackServerSlot m_slot;
    int m_period;
    int m_rate;
    Scheduling m_scheduling;
    pid_t m_pid = -1;
};

// A JACK client with one MIDI output port that writes queued messages at their frames.
class Sender {
  public:
    struct Message {
        jack_nframes_t frame;  // absolute frame time
        std::vector<uint8_t> bytes;
    };

    bool open() {
        m_client = jack_client_open("drumsender", JackNoStartServer, nullptr);
        if (!m_client) return false;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &Sender::process, this);
        jack_set_xrun_callback(m_client, &Sender::onXrun, this);
        return m_port && jack_activate(m_client) == 0;
    }
    // Cycles the server ran too late for (their MIDI may be lost on the way).
    int xruns() const { return m_xruns; }
    void close() {
        if (m_client) jack_client_close(m_client);
        m_client = nullptr;
    }
    ~Sender() { close(); }

    jack_nframes_t now() const { return jack_frame_time(m_client); }
    jack_time_t timeOfFrame(jack_nframes_t frame) const {
        return jack_frames_to_time(m_client, frame);
    }
    void send(std::vector<Message> messages) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue = std::move(messages);
        m_writtenAt.assign(m_queue.size(), 0);
        m_next = 0;
    }
    // The frame message `i` went out at: its own, or a later one when JACK ran late and the
    // process call for its frame never came.
    jack_nframes_t writtenAt(size_t i) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writtenAt.at(i);
    }

  private:
    static int onXrun(void* self) {
        ++static_cast<Sender*>(self)->m_xruns;
        return 0;
    }
    static int process(jack_nframes_t frames, void* self) {
        auto* s = static_cast<Sender*>(self);
        void* buffer = jack_port_get_buffer(s->m_port, frames);
        jack_midi_clear_buffer(buffer);
        std::unique_lock<std::mutex> lock(s->m_mutex, std::try_to_lock);
        if (!lock.owns_lock()) return 0;
        const jack_nframes_t start = jack_last_frame_time(s->m_client);
        while (s->m_next < s->m_queue.size()) {
            const Message& m = s->m_queue[s->m_next];
            if (static_cast<int32_t>(m.frame - (start + frames)) >= 0) break;
            const jack_nframes_t offset =
                static_cast<int32_t>(m.frame - start) > 0 ? m.frame - start : 0;
            jack_midi_event_write(buffer, offset, m.bytes.data(), m.bytes.size());
            s->m_writtenAt[s->m_next] = start + offset;
            ++s->m_next;
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::mutex m_mutex;
    std::vector<Message> m_queue;
    std::vector<jack_nframes_t> m_writtenAt;
    size_t m_next = 0;
    std::atomic<int> m_xruns{0};
};

// Listens to two audio inputs and notes the JACK frame of every onset on each: a sample of at
// least kThreshold after kQuietFrames below it.
class Probe {
  public:
    static constexpr int kStreams = 2;
    static constexpr float kThreshold = 0.01f;
    static constexpr jack_nframes_t kQuietFrames = 48000 / 20;

    bool open(const char* const (&names)[kStreams], size_t capacity) {
        m_client = jack_client_open("probe", JackNoStartServer, nullptr);
        if (!m_client) return false;
        for (int s = 0; s < kStreams; ++s) {
            m_in[s] =
                jack_port_register(m_client, names[s], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            m_onsets[s].assign(capacity, 0);
        }
        jack_set_process_callback(m_client, &Probe::process, this);
        return m_in[0] && m_in[1] && jack_activate(m_client) == 0;
    }
    ~Probe() {
        if (m_client) jack_client_close(m_client);
    }
    std::string port(int stream) const { return jack_port_name(m_in[stream]); }
    int onsetCount(int stream) const { return m_count[stream].load(); }
    std::vector<jack_nframes_t> onsets(int stream) const {
        return {m_onsets[stream].begin(), m_onsets[stream].begin() + m_count[stream].load()};
    }

  private:
    static int process(jack_nframes_t frames, void* self) {
        auto* p = static_cast<Probe*>(self);
        const jack_nframes_t start = jack_last_frame_time(p->m_client);
        for (int s = 0; s < kStreams; ++s) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(p->m_in[s], frames));
            for (jack_nframes_t i = 0; i < frames; ++i) {
                if (std::fabs(in[i]) < kThreshold) {
                    ++p->m_quiet[s];
                    continue;
                }
                const int n = p->m_count[s].load();
                if (p->m_quiet[s] >= kQuietFrames && n < static_cast<int>(p->m_onsets[s].size())) {
                    p->m_onsets[s][static_cast<size_t>(n)] = start + i;
                    p->m_count[s] = n + 1;
                }
                p->m_quiet[s] = 0;
            }
        }
        return 0;
    }
    jack_client_t* m_client = nullptr;
    jack_port_t* m_in[kStreams] = {nullptr, nullptr};
    std::vector<jack_nframes_t> m_onsets[kStreams];
    std::atomic<int> m_count[kStreams] = {0, 0};
    jack_nframes_t m_quiet[kStreams] = {kQuietFrames, kQuietFrames};
};
