// Press -> sound as a drummer feels it, measured from outside the program: the real program in
// a window on a virtual X display, played with key presses through the X test extension, its
// sound taken from its JACK ports by a client of the bench's own. Beside it, in the same run
// and interleaved press by press, the floor program (floor_window) on a display of its own:
// its "fixed" click at handling time plus one period and its "asap" click in the next period.
// Every time is on JACK's clock: a press is stamped right before it is flushed to the X server,
// a sound by the cycle its first non-zero sample came in. At 64, 128 and 256 frames, 48 kHz,
// jackd's dummy backend, the server real-time and not.
//
// With --modes pipewire,sdl-pipewire,pulse (run through pipewire_session.sh) the same on a
// PipeWire server with null sinks, at the graph's quantum: the program as a desktop user starts
// it (no option: it finds PipeWire and plays its own stream), and through SDL's pipewire and
// pulseaudio drivers.
//
//   bench_press_to_sound [--presses N] [--periods 64,128,256]
//                        [--modes rt,nort,pipewire,sdl-pipewire,pulse]

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/latency/BenchReport.h"
#include "bench/latency/ChildProcess.h"
#include "bench/latency/JackPorts.h"
#include "bench/latency/JackdServer.h"
#include "bench/latency/KeyPresser.h"
#include "bench/latency/OnsetRecorder.h"
#include "bench/latency/XvfbDisplay.h"

namespace {

constexpr int kRate = 48000;
// The snare: its longest take (0.87 s) ends before its next press, so each hit starts from
// exact silence.
constexpr const char* kProgramKey = "m";
constexpr const char* kFloorKey = "space";
// The sound of a press comes within this after it. It may also be stamped a little before it:
// JACK gives a cycle's frames the time the cycle began, and a cycle that began just before the
// press but ran after it can carry its sound (the "asap" floor's, on a late server).
constexpr jack_time_t kWindowUsecs = 200000;
constexpr jack_time_t kEarlyUsecs = 20000;
enum Stream { kProgram = 0, kFixed = 1, kAsap = 2 };

struct Press {
    jack_time_t sent = 0;
    double monoMinusJack = 0;  // at the moment it was sent
};

// The first time in `times` within the window around `from`; 0 for none.
jack_time_t firstAfter(jack_time_t from, const std::vector<jack_time_t>& times) {
    for (jack_time_t t : times) {
        if (t + kEarlyUsecs >= from && t < from + kWindowUsecs) return t;
    }
    return 0;
}

double msBetween(jack_time_t from, jack_time_t to) {
    return (static_cast<double>(to) - static_cast<double>(from)) / 1000.0;
}

std::vector<jack_time_t> onsetTimes(const OnsetRecorder& recorder, int stream) {
    std::vector<jack_time_t> times;
    for (const auto& o : recorder.onsets(stream)) times.push_back(o.usecs);
    return times;
}

// The program's handling times from its event log ("touch began ... t=SECONDS", monotonic),
// each put on JACK's clock with the offset of the press it answers.
std::vector<jack_time_t> programHandled(const std::string& logPath,
                                        const std::vector<Press>& presses) {
    std::vector<double> monotonic;
    std::ifstream log(logPath);
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(" t=");
        if (line.find("touch began") == std::string::npos || at == std::string::npos) continue;
        monotonic.push_back(std::atof(line.c_str() + at + 3) * 1e6);
    }
    std::vector<jack_time_t> handled;
    for (const Press& p : presses) {
        for (double m : monotonic) {
            const double jack = m - p.monoMinusJack;
            if (jack >= static_cast<double>(p.sent) &&
                jack < static_cast<double>(p.sent + kWindowUsecs)) {
                handled.push_back(static_cast<jack_time_t>(jack));
                break;
            }
        }
    }
    return handled;
}

// The floor's "handled USECS" lines.
std::vector<jack_time_t> floorHandled(const std::string& logPath) {
    std::vector<jack_time_t> handled;
    std::ifstream log(logPath);
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("handled ", 0) == 0)
            handled.push_back(std::strtoull(line.c_str() + 8, nullptr, 10));
    }
    return handled;
}

struct Delays {
    std::vector<double> pressToSound, handledToSound;
    int missed = 0;
};

Delays delays(const std::vector<Press>& presses, const std::vector<jack_time_t>& onsets,
              const std::vector<jack_time_t>& handled) {
    Delays d;
    for (const Press& p : presses) {
        const jack_time_t sound = firstAfter(p.sent, onsets);
        if (!sound) {
            ++d.missed;
            continue;
        }
        d.pressToSound.push_back(msBetween(p.sent, sound));
        if (const jack_time_t h = firstAfter(p.sent, handled)) {
            d.handledToSound.push_back(msBetween(h, sound));
        }
    }
    return d;
}

// Whether the floor has said its window is up.
bool windowReady(const std::string& logPath) {
    std::ifstream log(logPath);
    for (std::string line; std::getline(log, line);) {
        if (line == "ready") return true;
    }
    return false;
}

// Presses until a sound comes back on `stream`: the program takes hits only once its start-up
// is over. False when none came in `seconds`.
bool warmUp(KeyPresser& presser, const char* key, OnsetRecorder& recorder, int stream,
            double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const size_t before = recorder.onsets(stream).size();
        presser.press(key);
        sleepMs(40);
        presser.release(key);
        sleepMs(960);  // the snare has ended: the next press starts from silence
        if (recorder.onsets(stream).size() > before) return true;
    }
    return false;
}

// Where the sound goes: a JACK server of the bench's own (real-time or not), or the PipeWire
// session the bench runs in (pipewire_session.sh), the program reaching it by itself (its own
// PipeWire stream) or through SDL's PipeWire or PulseAudio driver, and the floor through
// PipeWire's JACK library.
enum class Server { kJackRealtime, kJack, kPipeWire, kSdlPipeWire, kPulse };

struct Run {
    int period;
    Server server;
};

const char* describe(Server s) {
    switch (s) {
        case Server::kJackRealtime:
            return "JACK, real-time (-R) server";
        case Server::kJack:
            return "JACK, --no-realtime server";
        case Server::kPipeWire:
            return "PipeWire null sink, the program started without options";
        case Server::kSdlPipeWire:
            return "PipeWire null sink, the program through SDL's pipewire driver";
        case Server::kPulse:
            return "PipeWire null sink, the program through SDL's pulseaudio driver";
    }
    return "";
}

bool onJack(Server s) {
    return s == Server::kJackRealtime || s == Server::kJack;
}

// The PipeWire graph's period (its quantum) at our rate, for every client from now on.
bool setQuantum(int frames) {
    const std::string settings = "pw-metadata -n settings 0 ";
    return std::system(
               (settings + "clock.force-rate " + std::to_string(kRate) + " >/dev/null").c_str()) ==
               0 &&
           std::system((settings + "clock.force-quantum " + std::to_string(frames) + " >/dev/null")
                           .c_str()) == 0;
}

bool measure(const Run& run, int pressCount, const XvfbDisplay& programDisplay,
             const XvfbDisplay& floorDisplay, const std::string& workDir) {
    std::unique_ptr<JackdServer> jackd;
    if (onJack(run.server)) {
        jackd = std::make_unique<JackdServer>(run.period, run.server == Server::kJackRealtime);
        if (!jackd->ready()) {
            std::printf("period %d: jackd did not start\n", run.period);
            return false;
        }
    } else if (!setQuantum(run.period)) {
        std::printf("period %d: pw-metadata could not set the quantum\n", run.period);
        return false;
    }
    OnsetRecorder recorder({"program", "fixed", "asap"}, kRate / 50);
    if (!recorder.ok()) return false;
    if (recorder.period() != run.period) {
        // PipeWire takes a moment to move the graph to the new quantum.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recorder.period() != run.period && std::chrono::steady_clock::now() < end) {
            sleepMs(20);
        }
    }
    const std::string programLog = workDir + "/program.log", floorLog = workDir + "/floor.log";
    // Unset (empty) where the program finds its way to the server itself.
    const char* sdlAudio = run.server == Server::kPipeWire      ? ""
                           : run.server == Server::kSdlPipeWire ? "pipewire"
                           : run.server == Server::kPulse       ? "pulseaudio"
                                                                : "dummy";
    const std::vector<std::pair<std::string, std::string>> common = {{"SDL_VIDEODRIVER", "x11"},
                                                                     {"SDL_AUDIODRIVER", sdlAudio}};
    auto env = [&](const XvfbDisplay& d) {
        auto e = common;
        e.emplace_back("DISPLAY", d.name());
        return e;
    };
    ChildProcess program, floor;
    std::vector<std::string> programArgs = {DRUMKIT_PROGRAM, "--log-events", "--data-dir",
                                            workDir + "/data"};
    if (onJack(run.server)) {
        programArgs.emplace_back("--jack");
    } else if (run.server != Server::kPipeWire) {
        programArgs.insert(programArgs.end(), {"--audio-buffer", std::to_string(run.period)});
    }
    program.start(programArgs, env(programDisplay), programLog);
    floor.start({DRUMKIT_FLOOR_WINDOW}, env(floorDisplay), floorLog);
    // On PipeWire the program plays into the default sink and the floor into a sink of its
    // own (its left channel "fixed", its right "asap"); the bench hears both sinks' monitors.
    const bool jack = onJack(run.server);
    const auto programPorts = waitForPorts(
        recorder.client(), jack ? "^drumkit-out:" : "^bench-program:monitor_", program);
    const auto floorPorts = waitForPorts(recorder.client(), "^floor:", floor);
    if (programPorts.empty() || floorPorts.size() < 2) {
        std::printf("period %d: the program or the floor has no JACK ports (see %s)\n", run.period,
                    workDir.c_str());
        return false;
    }
    bool wired = true;
    for (const std::string& p : programPorts) wired = recorder.listenTo(kProgram, p) && wired;
    if (jack) {
        wired = recorder.listenTo(kFixed, "floor:fixed") &&
                recorder.listenTo(kAsap, "floor:asap") && wired;
    } else {
        wired = connectPorts(recorder.client(), "floor:fixed", "bench-floor:playback_FL") &&
                connectPorts(recorder.client(), "floor:asap", "bench-floor:playback_FR") &&
                recorder.listenTo(kFixed, "bench-floor:monitor_FL") &&
                recorder.listenTo(kAsap, "bench-floor:monitor_FR") && wired;
    }
    if (!wired) {
        std::printf("period %d: the bench could not connect to the program or the floor\n",
                    run.period);
        return false;
    }

    KeyPresser programKeys(programDisplay.name()), floorKeys(floorDisplay.name());
    if (!programKeys.ok() || !floorKeys.ok()) return false;
    const auto floorUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!windowReady(floorLog) && std::chrono::steady_clock::now() < floorUp) sleepMs(20);
    for (const auto& [keys, key, stream, name] :
         {std::tuple{&programKeys, kProgramKey, kProgram, "program"},
          std::tuple{&floorKeys, kFloorKey, kFixed, "floor"}}) {
        if (!warmUp(*keys, key, recorder, stream, 30)) {
            std::printf("period %d: no sound came back from a press on the %s (see %s)\n",
                        run.period, name, workDir.c_str());
            return false;
        }
    }

    // Interleaved, each press at a random moment of a period; the snare has died away before
    // its next press.
    const double loadBefore = loadAverage();
    const int xrunsBefore = recorder.xruns();
    std::mt19937 random(static_cast<uint32_t>(run.period * 4 + static_cast<int>(run.server)));
    std::uniform_real_distribution<double> gap(470, 620);
    std::vector<Press> programPresses, floorPresses;
    for (int i = 0; i < pressCount; ++i) {
        for (int side = 0; side < 2; ++side) {
            KeyPresser& keys = side == 0 ? programKeys : floorKeys;
            const double offset = monotonicMinusJack();
            const jack_time_t sent = keys.press(side == 0 ? kProgramKey : kFloorKey);
            (side == 0 ? programPresses : floorPresses).push_back({sent, offset});
            sleepMs(30);
            keys.release(side == 0 ? kProgramKey : kFloorKey);
            sleepMs(gap(random));
        }
    }
    sleepMs(300);
    const int xruns = recorder.xruns() - xrunsBefore;
    const double loadAfter = loadAverage();
    program.stop();
    floor.stop();

    printRunHeading(
        run.period, kRate,
        std::string(describe(run.server)) + ", " + std::to_string(pressCount) + " presses each",
        loadBefore, loadAfter);
    std::printf("\n");
    const auto programOnsets = onsetTimes(recorder, kProgram);
    const auto floorHandling = floorHandled(floorLog);
    const Delays ours =
        delays(programPresses, programOnsets, programHandled(programLog, programPresses));
    const Delays fixed = delays(floorPresses, onsetTimes(recorder, kFixed), floorHandling);
    const Delays asap = delays(floorPresses, onsetTimes(recorder, kAsap), floorHandling);
    // What the program says of its sound output (which one, its buffer, its thread).
    std::ifstream said(programLog);
    for (std::string line; std::getline(said, line);) {
        if (line.find("audio: ") != std::string::npos) std::printf("  %s\n", line.c_str());
    }
    printHeader("press -> sound");
    printRow("program", ours.pressToSound, kRate, ours.missed, xruns);
    printRow("floor \"fixed\"", fixed.pressToSound, kRate, fixed.missed, xruns);
    printRow("floor \"asap\"", asap.pressToSound, kRate, asap.missed, xruns);
    printHeader("handled -> sound");
    printRow("program", ours.handledToSound, kRate,
             pressCount - static_cast<int>(ours.handledToSound.size()), xruns);
    printRow("floor \"fixed\"", fixed.handledToSound, kRate,
             pressCount - static_cast<int>(fixed.handledToSound.size()), xruns);
    printRow("floor \"asap\"", asap.handledToSound, kRate,
             pressCount - static_cast<int>(asap.handledToSound.size()), xruns);
    // A client with no figure at all is a fault of the bench or the program, not a result.
    return !ours.pressToSound.empty() && !fixed.pressToSound.empty() && !asap.pressToSound.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int presses = 60;
    std::vector<int> periods = {64, 128, 256};
    std::vector<Server> servers = {Server::kJackRealtime, Server::kJack};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--presses" && i + 1 < argc) {
            presses = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--periods" && i + 1 < argc) {
            periods = parseList(argv[++i]);
        } else if (a == "--modes" && i + 1 < argc) {
            servers = pickModes<Server>(argv[++i], {{"rt", Server::kJackRealtime},
                                                    {"nort", Server::kJack},
                                                    {"pipewire", Server::kPipeWire},
                                                    {"sdl-pipewire", Server::kSdlPipeWire},
                                                    {"pulse", Server::kPulse}});
        } else {
            std::fprintf(stderr,
                         "usage: bench_press_to_sound [--presses N] [--periods 64,128] "
                         "[--modes rt,nort,pipewire,sdl-pipewire,pulse]\n");
            return 2;
        }
    }
    silenceJackNotes();
    BenchFolder dir("drumkit-press");
    if (dir.path().empty()) return 1;
    XvfbDisplay programDisplay, floorDisplay;
    if (programDisplay.name().empty() || floorDisplay.name().empty()) {
        std::fprintf(stderr, "bench_press_to_sound: Xvfb did not start\n");
        return 1;
    }
    std::printf(
        "Press -> sound: XTest key press (stamped before the flush) to the first non-zero "
        "sample out, on JACK's clock, %d Hz (JACK: jackd's dummy backend); the program in a window "
        "under Xvfb beside the floor program, interleaved\n",
        kRate);
    const bool ok = measureAll(servers, periods, [&](Server server, int period) {
        return measure({period, server}, presses, programDisplay, floorDisplay, dir.path());
    });
    if (!ok) dir.keep();
    return ok ? 0 : 1;
}
