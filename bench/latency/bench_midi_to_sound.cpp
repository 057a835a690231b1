// JACK MIDI note -> sound through the real program: the program in a window on a virtual X
// display, with --jack and its MIDI input on the bench's sender, beside a floor client that
// answers each note with a click at the note's own frame. Each note goes out at a known JACK
// frame (a random phase of its period); its delay is the frame of its first non-zero sample
// out minus that frame. The program should hold one constant delay L; a note off L is a miss.
// At 64, 128 and 256 frames, 48 kHz, jackd's dummy backend, the server real-time and not.
//
//   bench_midi_to_sound [--notes N] [--periods 64,128,256] [--modes rt,nort]

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency/BenchReport.h"
#include "bench/latency/ChildProcess.h"
#include "bench/latency/JackPorts.h"
#include "bench/latency/JackdServer.h"
#include "bench/latency/MidiFloorClient.h"
#include "bench/latency/NoteSender.h"
#include "bench/latency/OnsetRecorder.h"
#include "bench/latency/XvfbDisplay.h"

namespace {

constexpr int kRate = 48000;
// The snare (note 38): its longest take (0.87 s) has ended by the next note, so each note starts
// from exact silence.
constexpr jack_nframes_t kSpacing = kRate;
constexpr uint8_t kNote = 38;
enum Stream { kProgram = 0, kFloor = 1 };

// Each note's delay in frames to the first onset at or after it, within half the spacing;
// -1 for a note that did not sound.
std::vector<int> noteDelays(const std::vector<jack_nframes_t>& notes,
                            const std::vector<OnsetRecorder::Onset>& onsets) {
    std::vector<int> delays;
    for (jack_nframes_t note : notes) {
        int delay = -1;
        for (const auto& o : onsets) {
            const auto d = static_cast<int32_t>(o.frame - note);
            if (d >= 0 && d < static_cast<int32_t>(kSpacing / 2)) {
                delay = d;
                break;
            }
        }
        delays.push_back(delay);
    }
    return delays;
}

// The delay most notes have.
int mostCommon(const std::vector<int>& delays) {
    std::map<int, int> counts;
    for (int d : delays) {
        if (d >= 0) ++counts[d];
    }
    int best = -1, bestCount = 0;
    for (const auto& [d, n] : counts) {
        if (n > bestCount) best = d, bestCount = n;
    }
    return best;
}

void printClient(const char* name, const std::vector<int>& delays, int xruns, int floorDelay) {
    const int expected = mostCommon(delays);
    std::vector<double> ms;
    int silent = 0, off = 0, offMin = 0, offMax = 0;
    for (int d : delays) {
        if (d < 0) {
            ++silent;
            continue;
        }
        ms.push_back(d * 1000.0 / kRate);
        if (d != expected) {
            offMin = off ? std::min(offMin, d - expected) : d - expected;
            offMax = off ? std::max(offMax, d - expected) : d - expected;
            ++off;
        }
    }
    printRow(name, ms, kRate, silent, xruns);
    std::printf("  %-22s L = %d frames (%+d over the floor); %d of %zu notes off L", "", expected,
                expected - floorDelay, off, delays.size());
    if (off) std::printf(", by %+d to %+d frames", offMin, offMax);
    std::printf("\n");
}

bool measure(int period, bool realtime, int noteCount, const XvfbDisplay& display,
             const std::string& workDir) {
    JackdServer server(period, realtime);
    if (!server.ready()) {
        std::printf("period %d: jackd did not start\n", period);
        return false;
    }
    NoteSender sender;
    MidiFloorClient floor;
    OnsetRecorder recorder({"program", "floor"}, kRate / 50);
    if (!sender.ok() || !floor.ok() || !recorder.ok()) return false;
    if (!connectPorts(recorder.client(), "drumsender:out", floor.input()) ||
        !recorder.listenTo(kFloor, floor.output())) {
        return false;
    }

    const std::string log = workDir + "/program.log";
    ChildProcess program;
    program.start(
        {DRUMKIT_PROGRAM, "--jack", "--midi-in", "drumsender", "--log-events", "--data-dir",
         workDir + "/data"},
        {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", display.name()}},
        log);
    const auto ports = waitForPorts(recorder.client(), "^drumkit-out:", program);
    if (ports.empty()) {
        std::printf("period %d: the program has no JACK ports (see %s)\n", period, log.c_str());
        return false;
    }
    for (const std::string& p : ports) {
        if (!recorder.listenTo(kProgram, p)) {
            std::printf("period %d: the bench could not connect to the program\n", period);
            return false;
        }
    }

    // Notes until one sounds: the program may still be starting.
    bool sounding = false;
    for (int attempt = 0; attempt < 50 && !sounding; ++attempt) {
        sender.send({sender.now() + static_cast<jack_nframes_t>(period) * 2}, kNote);
        sleepMs(1000);
        sounding = !recorder.onsets(kProgram).empty();
    }
    if (!sounding) {
        std::printf("period %d: no sound came back from a note (see %s)\n", period, log.c_str());
        return false;
    }

    const double loadBefore = loadAverage();
    const int xrunsBefore = recorder.xruns();
    std::mt19937 random(static_cast<uint32_t>(period * 2 + realtime));
    const jack_nframes_t first = sender.now() + kRate / 2;
    std::vector<jack_nframes_t> frames;
    for (int i = 0; i < noteCount; ++i) {
        frames.push_back(first + static_cast<jack_nframes_t>(i) * kSpacing +
                         static_cast<jack_nframes_t>(random() % static_cast<unsigned>(period)));
    }
    sender.send(frames, kNote);
    // Until the last note is out and has had time to sound: a late server's frames fall behind
    // the wall clock, so this waits on the sender rather than for a time.
    const double span = 1000.0 * (0.5 + noteCount * static_cast<double>(kSpacing) / kRate);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(3 * span);
    while (sender.written().size() < frames.size() && std::chrono::steady_clock::now() < end) {
        sleepMs(100);
    }
    sleepMs(500);
    const int xruns = recorder.xruns() - xrunsBefore;
    const double loadAfter = loadAverage();
    program.stop();

    const std::vector<jack_nframes_t> written = sender.written();
    int moved = 0;
    for (size_t i = 0; i < written.size(); ++i) moved += written[i] != frames[i];
    printRunHeading(period, kRate,
                    std::string(realtime ? "real-time (-R)" : "--no-realtime") + " server, " +
                        std::to_string(noteCount) + " notes",
                    loadBefore, loadAfter);
    if (written.size() < frames.size() || moved) {
        std::printf(", %zu notes not sent, %d sent after their frame (xruns)",
                    frames.size() - written.size(), moved);
    }
    std::printf("\n");
    const auto floorDelays = noteDelays(written, recorder.onsets(kFloor));
    const int floorDelay = mostCommon(floorDelays);
    printHeader("note -> sound");
    const auto programDelays = noteDelays(written, recorder.onsets(kProgram));
    printClient("program", programDelays, xruns, floorDelay);
    printClient("floor (same period)", floorDelays, xruns, floorDelay);
    // A client with no figure at all is a fault of the bench or the program, not a result.
    return mostCommon(programDelays) >= 0 && floorDelay >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    int notes = 60;
    std::vector<int> periods = {64, 128, 256};
    std::vector<bool> modes = {true, false};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--notes" && i + 1 < argc) {
            notes = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--periods" && i + 1 < argc) {
            periods = parseList(argv[++i]);
        } else if (a == "--modes" && i + 1 < argc) {
            modes = pickModes<bool>(argv[++i], {{"rt", true}, {"nort", false}});
        } else {
            std::fprintf(stderr,
                         "usage: bench_midi_to_sound [--notes N] [--periods 64,128] "
                         "[--modes rt,nort]\n");
            return 2;
        }
    }
    silenceJackNotes();
    BenchFolder dir("drumkit-midi");
    if (dir.path().empty()) return 1;
    XvfbDisplay display;
    if (display.name().empty()) {
        std::fprintf(stderr, "bench_midi_to_sound: Xvfb did not start\n");
        return 1;
    }
    std::printf(
        "JACK MIDI note -> sound through the program in a window under Xvfb (--jack "
        "--midi-in), beside a client that clicks at the note's own frame; jackd dummy "
        "backend, %d Hz\n",
        kRate);
    const bool ok = measureAll(modes, periods, [&](bool realtime, int period) {
        return measure(period, realtime, notes, display, dir.path());
    });
    if (!ok) dir.keep();
    return ok ? 0 : 1;
}
