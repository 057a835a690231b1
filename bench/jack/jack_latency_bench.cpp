// From a MIDI note's frame to the first output frame of its sound, through a JACK server with
// its dummy backend at periods of 64, 128 and 256 frames: the program's path (MIDI read through
// libjack, placed on the mixer's sample clock, played the live delay later, out through its own
// JACK client) beside a minimal JACK client that answers each note with a click in the same
// period, the floor any program can reach on this server. Both hear the same notes in one run.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "desktop/JackAudioOutput.h"
#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/MidiDrums.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundLoader.h"
#include "tests/midi/JackHarness.h"

namespace {

constexpr int kRate = 48000;
constexpr int kNotes = 30;
constexpr jack_nframes_t kSpacing = kRate / 2;  // 0.5 s between notes: the kick has died away
constexpr float kThreshold = Probe::kThreshold;

// Answers every note with a one-sample click at the note's own frame.
class FloorClient {
  public:
    bool open() {
        m_client = jack_client_open("floor", JackNoStartServer, nullptr);
        if (!m_client) return false;
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &FloorClient::process, this);
        return m_in && m_out && jack_activate(m_client) == 0;
    }
    ~FloorClient() {
        if (m_client) jack_client_close(m_client);
    }

  private:
    static int process(jack_nframes_t frames, void* self) {
        auto* f = static_cast<FloorClient*>(self);
        void* midi = jack_port_get_buffer(f->m_in, frames);
        auto* out = static_cast<float*>(jack_port_get_buffer(f->m_out, frames));
        std::fill(out, out + frames, 0.0f);
        const uint32_t count = jack_midi_get_event_count(midi);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, midi, i) == 0 && event.size == 3 &&
                (event.buffer[0] & 0xF0) == 0x90 && event.buffer[2] > 0) {
                out[event.time] = 1.0f;
            }
        }
        return 0;
    }
    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    jack_port_t* m_out = nullptr;
};

std::mutex g_wakeMutex;
std::condition_variable g_wake;
bool g_woken = false;

void wakeMain() {
    {
        std::lock_guard<std::mutex> lock(g_wakeMutex);
        g_woken = true;
    }
    g_wake.notify_one();
}

struct Figures {
    double median = 0, p99 = 0, stddev = 0, min = 0, max = 0;
    int count = 0;
};

// Latency of each note: its first onset at or after its frame, within half the spacing (a note
// lost on the way has none, rather than the next note's).
// `lead`: frames of the sound before it first reaches the threshold.
Figures latencies(const std::vector<jack_nframes_t>& notes,
                  const std::vector<jack_nframes_t>& onsets, int lead) {
    std::vector<double> frames;
    for (jack_nframes_t note : notes) {
        for (jack_nframes_t onset : onsets) {
            const auto d = static_cast<int32_t>(onset - note) - lead;
            if (d >= 0 && d < static_cast<int32_t>(kSpacing / 2)) {
                frames.push_back(d);
                break;
            }
        }
    }
    Figures f;
    f.count = static_cast<int>(frames.size());
    if (frames.empty()) return f;
    std::sort(frames.begin(), frames.end());
    f.median = frames[frames.size() / 2];
    f.p99 = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    f.min = frames.front();
    f.max = frames.back();
    double mean = 0;
    for (double v : frames) mean += v;
    mean /= static_cast<double>(frames.size());
    for (double v : frames) f.stddev += (v - mean) * (v - mean);
    f.stddev = std::sqrt(f.stddev / static_cast<double>(frames.size()));
    return f;
}

// `placeByFrames`: notes placed by their JACK frames on the output's own periods, as the
// program does when it plays through JACK; else by their timestamps alone, as with another
// sound device.
bool measure(int period, bool placeByFrames, Figures& program, Figures& floor, long& late,
             int& xruns) {
    JackServer server(period);
    Sender sender;
    if (!waitFor([&] { return sender.open(); })) {
        std::fprintf(stderr, "jackd did not start\n");
        return false;
    }
    FloorClient floorClient;
    Probe probe;
    if (!floorClient.open() || !probe.open({"program", "floor"}, 4 * kNotes)) return false;

    engine::AudioEngine audio;
    audio.setPathResolver(
        [](const std::string& name) { return std::string(DRUMKIT_RESOURCES) + "/sounds/" + name; });
    std::string error;
    auto output = desktop::JackAudioOutput::open(kRate, error);
    if (!output) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const std::string programPort = output->portName(0);
    desktop::JackAudioOutput* jackOutput = output.get();
    engine::AudioOptions options;
    options.bufferFrames = period;
    audio.open(std::move(output), options);
    audio.preloadEffect("kick.ogg");
    // The probe sees the kick where it first reaches the threshold, a few frames into it.
    const auto kick = engine::loadSound(std::string(DRUMKIT_RESOURCES) + "/sounds/kick.ogg", kRate);
    int lead = 0;
    while (kick && lead < kick->frameCount() &&
           std::fabs(kick->samples()[static_cast<size_t>(lead) *
                                     static_cast<size_t>(kick->channelCount())]) < kThreshold) {
        ++lead;
    }

    desktop::midi::MidiDrums drums(audio);
    if (!drums.open("drumsender:out", desktop::midi::kDrumChannel, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    drums.setHitSink([&audio](int, float, int64_t sample) {
        audio.setEffectsVolume(1.0f);
        audio.playEffectAt("kick.ogg", sample);
    });
    drums.input().setArrivalNotifier(&wakeMain);
    if (placeByFrames) {
        drums.setFrameMapping([jackOutput](uint32_t frame, int64_t& sample) {
            return jackOutput->sampleForFrame(frame, sample);
        });
    }

    jack_client_t* wiring = jack_client_open("wiring", JackNoStartServer, nullptr);
    jack_connect(wiring, "drumsender:out", "floor:in");
    jack_connect(wiring, programPort.c_str(), probe.port(0).c_str());
    jack_connect(wiring, "floor:out", probe.port(1).c_str());

    // The notes, each at a random phase of its period.
    std::mt19937 random(static_cast<uint32_t>(period));
    const jack_nframes_t first = sender.now() + kRate / 2;
    std::vector<Sender::Message> messages;
    for (int i = 0; i < kNotes; ++i) {
        const jack_nframes_t frame =
            first + static_cast<jack_nframes_t>(i) * kSpacing +
            static_cast<jack_nframes_t>(random() % static_cast<unsigned>(period));
        messages.push_back({frame, {0x99, 36, 127}});
    }
    sender.send(messages);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(0.5 + kNotes * 0.5 + 1.0);
    while (std::chrono::steady_clock::now() < end) {
        std::unique_lock<std::mutex> lock(g_wakeMutex);
        g_wake.wait_for(lock, std::chrono::milliseconds(2), [] { return g_woken; });
        g_woken = false;
        lock.unlock();
        drums.poll();
    }
    std::vector<jack_nframes_t> sent;
    for (size_t i = 0; i < messages.size(); ++i) sent.push_back(sender.writtenAt(i));
    program = latencies(sent, probe.onsets(0), lead);
    floor = latencies(sent, probe.onsets(1), 0);
    late = static_cast<long>(audio.lateStarts());
    xruns = sender.xruns();
    jack_client_close(wiring);
    drums.input().close();
    audio.close();
    return true;
}

}  // namespace

int main() {
    std::printf(
        "JACK latency, MIDI note frame to first output frame (frames at 48 kHz), "
        "dummy backend, %d notes per period size\n",
        kNotes);
    std::printf("%-7s %-30s %7s %7s %7s %6s %6s %6s %5s\n", "period", "client", "median", "p99",
                "stddev", "min", "max", "notes", "late");
    for (int period : {64, 128, 256}) {
        for (bool byFrames : {true, false}) {
            Figures program, floor;
            long late = 0;
            int xruns = 0;
            if (!measure(period, byFrames, program, floor, late, xruns)) return 1;
            if (xruns > 0) {
                std::printf("        (the server reported %d xruns in this run)\n", xruns);
            }
            const char* how = byFrames ? "program, placed by JACK frame" : "program, by timestamp";
            for (const auto& [name, f] :
                 {std::pair<const char*, Figures>{how, program},
                  std::pair<const char*, Figures>{"floor (same run)", floor}}) {
                std::printf("%-7d %-30s %7.0f %7.0f %7.1f %6.0f %6.0f %6d %5s\n", period, name,
                            f.median, f.p99, f.stddev, f.min, f.max, f.count,
                            name == how ? std::to_string(late).c_str() : "-");
            }
        }
        std::printf("        live delay at this period: %d + 96 = %d frames (%.2f ms)\n", period,
                    period + 96, (period + 96) * 1000.0 / kRate);
    }
    return 0;
}
