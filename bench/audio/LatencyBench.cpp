// Hit-to-sound latency through the real SDL device path (here with SDL's dummy driver: the
// machine has no sound card), from the input event (the moment the play call is made) to the
// moment the hit's first sample leaves the device. That sample's place in the output stream is
// its position in the mixed stream plus the device's queue (SDL reports none for callback
// devices, so one buffer: the one that plays while the next is mixed). Two readings of when
// that place is reached:
//  - device clock: a device plays its stream at a steady rate, so the place is read off the
//    line fitted through all callbacks of the run (time against first sample);
//  - hand-over: the time the buffer holding the sample was handed over (the end of its
//    callback) plus the frames before it and the queue: inherits every callback's scatter.
// Ours (a live hit at a fixed delay on the sample clock) beside SDL_mixer (a play starts with
// the next buffer), both at buffers of 64, 128 and 256 frames, and SDL_mixer at its usual 1024;
// the runs are interleaved in rounds, every one measured the same way over the same click.
// Then the live margin: the callbacks of our runs are replayed through the sample clock
// estimator, and the frames by which a callback came before the estimator's line are what the
// margin over one buffer must cover.
//
//   bench_audio_latency [--hits N] [--rounds R]

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio/Stats.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SampleClockEstimator.h"
#include "engine/audio/SilentOutput.h"
#include "engine/runtime/backends/SdlAudioOutput.h"
#include "tests/engine/audio/ToneFile.h"

namespace {

constexpr int kRate = 48000;
constexpr double kWarmSeconds = 1.2;

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Watches the mixed buffers on the audio thread: every buffer's hand-over time and first
// sample, and where an armed hit's first non-zero sample lies. Lock-free, no allocation.
struct Probe {
    static constexpr int kMaxBuffers = 1 << 20;
    std::vector<double> times = std::vector<double>(kMaxBuffers);
    std::vector<int64_t> firsts = std::vector<int64_t>(kMaxBuffers);
    std::atomic<int> count{0};
    std::atomic<bool> armed{false};
    std::atomic<int> hitBuffer{-1};
    std::atomic<int> hitOffset{0};
    std::atomic<int64_t> silentBuffers{0};
    int64_t nextFirst = 0;  // SDL_mixer's buffers are counted here

    void reset() {
        count.store(0);
        armed.store(false);
        hitBuffer.store(-1);
        silentBuffers.store(0);
        nextFirst = 0;
    }
    void see(const float* samples, int frames, int64_t first) {
        const double now = nowSeconds();
        const int index = count.load(std::memory_order_relaxed);
        if (index < kMaxBuffers) {
            times[index] = now;
            firsts[index] = first;
            count.store(index + 1, std::memory_order_release);
        }
        int offset = -1;
        for (int i = 0; i < frames && offset < 0; ++i) {
            if (samples[i * 2] != 0.0f || samples[i * 2 + 1] != 0.0f) offset = i;
        }
        if (offset >= 0 && armed.exchange(false)) {
            hitOffset.store(offset, std::memory_order_relaxed);
            hitBuffer.store(index, std::memory_order_release);
        }
        if (offset < 0) silentBuffers.fetch_add(1);
    }
};

Probe g_probe;

struct Callbacks {
    std::vector<double> times;
    std::vector<int64_t> firsts;
    int frames = 0;
};

struct Run {
    std::vector<double> latenciesMs;  // device clock
    std::vector<double> handOverMs;   // hand-over
    std::vector<double> scatterMs;    // each callback's distance from the fitted line
    double secondsPerFrame = 0;
    int missed = 0;
    int64_t late = 0;
    std::vector<Callbacks> callbacks;  // each measured stretch, for the estimator replay
};

struct Line {
    double meanFirst = 0, meanTime = 0, secondsPerFrame = 0;
    double at(int64_t sample) const {
        return meanTime + (static_cast<double>(sample) - meanFirst) * secondsPerFrame;
    }
};

// Fits hand-over time against first sample over the run: the device's clock, and how far each
// callback strays from it.
Line fitCallbacks(Run& run) {
    Line line;
    const int n = std::min(g_probe.count.load(), Probe::kMaxBuffers);
    if (n < 2) return line;
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += static_cast<double>(g_probe.firsts[i]);
        my += g_probe.times[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = static_cast<double>(g_probe.firsts[i]) - mx;
        sxy += dx * (g_probe.times[i] - my);
        sxx += dx * dx;
    }
    line = Line{mx, my, sxy / sxx};
    run.secondsPerFrame = line.secondsPerFrame;
    for (int i = 0; i < n; ++i) {
        run.scatterMs.push_back((g_probe.times[i] - line.at(g_probe.firsts[i])) * 1000);
    }
    Callbacks recorded;
    recorded.times.assign(g_probe.times.begin(), g_probe.times.begin() + n);
    recorded.firsts.assign(g_probe.firsts.begin(), g_probe.firsts.begin() + n);
    recorded.frames = static_cast<int>(g_probe.firsts[1] - g_probe.firsts[0]);
    run.callbacks.push_back(std::move(recorded));
    return line;
}

// Plays `hits` clicks, each at a random phase of the buffer period, after silence.
template <typename PlayClick>
void measure(Run& run, int hits, int bufferFrames, int queueFrames, PlayClick playClick,
             std::mt19937& random) {
    const double bufferSeconds = static_cast<double>(bufferFrames) / kRate;
    std::uniform_real_distribution<double> phase(0.0, bufferSeconds);
    // Warm: the estimator locks and settles to its own bandwidth within a second.
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmSeconds));
    struct Hit {
        double eventSeconds;
        int buffer, offset;
    };
    std::vector<Hit> seen;
    for (int hit = 0; hit < hits; ++hit) {
        // Start from silence, so the first non-zero sample belongs to this hit.
        const int64_t silent = g_probe.silentBuffers.load();
        // Waits sleep rather than spin, so the benchmark leaves the cores to the audio thread.
        while (g_probe.silentBuffers.load() < silent + 2) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(phase(random)));
        g_probe.hitBuffer.store(-1);
        g_probe.armed.store(true);
        const double event = nowSeconds();
        playClick();
        const double giveUp = event + 1.0;
        while (g_probe.hitBuffer.load(std::memory_order_acquire) < 0 && nowSeconds() < giveUp) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const int buffer = g_probe.hitBuffer.load(std::memory_order_acquire);
        if (buffer < 0) {
            g_probe.armed.store(false);
            ++run.missed;
            continue;
        }
        seen.push_back({event, buffer, g_probe.hitOffset.load()});
    }
    const Line line = fitCallbacks(run);
    for (const Hit& h : seen) {
        const int64_t sample = g_probe.firsts[h.buffer] + h.offset;
        run.latenciesMs.push_back((line.at(sample + queueFrames) - h.eventSeconds) * 1000);
        const double handedOver =
            g_probe.times[h.buffer] + (h.offset + queueFrames) * line.secondsPerFrame;
        run.handOverMs.push_back((handedOver - h.eventSeconds) * 1000);
    }
}

// Replays recorded callbacks through the estimator: before each callback, where the estimator
// puts that moment; a callback that comes while the estimator is still short of its first
// sample came early by that many frames, and a live hit aimed into it with less margin than
// that would be late.
std::vector<double> earlyFrames(const Run& run, double bandwidthHz) {
    std::vector<double> early;
    for (const Callbacks& c : run.callbacks) {
        engine::SampleClockEstimator estimator(kRate, bandwidthHz);
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            double predicted = 0;
            // Only once settled, as when the hits were played.
            if (c.times[i] - c.times[0] > kWarmSeconds &&
                estimator.sampleAt(c.times[i], predicted)) {
                early.push_back(static_cast<double>(c.firsts[i]) - predicted);
            }
            estimator.onBuffer(c.firsts[i], c.frames, c.times[i]);
        }
    }
    return early;
}

void runOurs(Run& run, const std::string& click, int bufferFrames, int marginFrames, int hits,
             std::mt19937& random, bool steadyStandIn = false) {
    g_probe.reset();
    engine::AudioEngine audio;
    audio.setOutputTap([](void*, const float* frames, int frameCount,
                          int64_t first) { g_probe.see(frames, frameCount, first); },
                       nullptr);
    engine::AudioOptions options;
    options.liveMarginFrames = marginFrames;
    std::unique_ptr<engine::AudioOutput> output =
        steadyStandIn
            ? std::make_unique<engine::SilentOutput>(engine::AudioEngine::kSampleRate, bufferFrames)
            : engine::openSoundOutput(engine::AudioEngine::kSampleRate, bufferFrames);
    if (!audio.open(std::move(output), options) || audio.isHeadless()) {
        std::fprintf(stderr, "bench_audio_latency: no SDL audio device (SDL_AUDIODRIVER=dummy)\n");
        std::exit(1);
    }
    audio.preloadEffect(click);
    const int queue = bufferFrames;  // what SdlAudioOutput::queuedFrames() counts
    measure(
        run, hits, audio.bufferFrames(), queue, [&] { audio.playEffect(click); }, random);
    run.late += audio.lateStarts();
    audio.close();
}

void runSdlMixer(Run& run, const std::string& click, int chunkFrames, int hits,
                 std::mt19937& random) {
    g_probe.reset();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, chunkFrames, nullptr, 0) != 0) {
        std::fprintf(stderr, "bench_audio_latency: SDL_mixer cannot open: %s\n", Mix_GetError());
        std::exit(1);
    }
    Mix_Chunk* chunk = Mix_LoadWAV(click.c_str());
    if (!chunk) {
        std::fprintf(stderr, "bench_audio_latency: SDL_mixer cannot load the click: %s\n",
                     Mix_GetError());
        std::exit(1);
    }
    Mix_SetPostMix(
        [](void*, Uint8* stream, int bytes) {
            const int frames = bytes / static_cast<int>(2 * sizeof(float));
            g_probe.see(reinterpret_cast<const float*>(stream), frames, g_probe.nextFirst);
            g_probe.nextFirst += frames;
        },
        nullptr);
    measure(
        run, hits, chunkFrames, chunkFrames, [&] { Mix_PlayChannel(-1, chunk, 0); }, random);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void print(const std::string& name, int bufferFrames, const Run& run, int targetFrames = 0) {
    const Stats l = summarise(run.latenciesMs);
    const Stats h = summarise(run.handOverMs);
    const Stats s = summarise(run.scatterMs);
    std::printf(
        "%-21s %4d (%5.2f ms) | device clock: median %6.2f p99 %6.2f sd %5.3f | hand-over: "
        "median %6.2f p99 %6.2f sd %5.3f | 128 frames took %5.3f ms, callback sd %5.3f ms | "
        "hits %zu",
        name.c_str(), bufferFrames, bufferFrames * 1000.0 / kRate, l.median, l.p99, l.deviation,
        h.median, h.p99, h.deviation, run.secondsPerFrame * 128 * 1000, s.deviation,
        run.latenciesMs.size());
    if (run.missed) std::printf(", missed %d", run.missed);
    if (targetFrames > 0) {
        std::printf(", late %lld, L+queue %.2f ms", static_cast<long long>(run.late),
                    targetFrames * run.secondsPerFrame * 1000);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int hits = 300;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hits") == 0) hits = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::filesystem::path dir = tonefile::makeTempDir();
    const std::string click = (dir / "click.wav").string();
    // 2 ms, 16-bit, loud from its first sample, so both players read the same file.
    tonefile::write(click, tonefile::sine(96, 1000.0, kRate, 0.5f), 1, kRate,
                    SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Both players' audio threads ask for the same priority.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");

    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("bench_audio_latency: SDL audio driver %s, %d hits per run, %d rounds\n",
                driver ? driver : "(default)", hits / rounds * rounds, rounds);
    std::mt19937 random(12345);
    const int buffers[] = {64, 128, 256};
    const int margin = engine::AudioEngine::kLiveMarginFrames;
    std::map<int, Run> ours, mixer;
    Run mixer1024;
    Run steady;  // ours on the engine's paced stand-in, whose buffers keep to a steady clock
    std::map<int, Run> sweep;  // ours at 128 frames with other margins
    const int sweepMargins[] = {0, 48};
    for (int round = 0; round < rounds; ++round) {
        for (int frames : buffers) {
            runOurs(ours[frames], click, frames, margin, hits / rounds, random);
            runSdlMixer(mixer[frames], click, frames, hits / rounds, random);
        }
        runSdlMixer(mixer1024, click, 1024, hits / rounds, random);
        for (int m : sweepMargins) runOurs(sweep[m], click, 128, m, hits / rounds, random);
        runOurs(steady, click, 128, margin, hits / rounds, random, true);
    }
    std::printf("\nfrom the play call to the first sample leaving the device (ms):\n");
    for (int frames : buffers) {
        print("ours", frames, ours[frames], frames * 2 + margin);
        print("SDL_mixer", frames, mixer[frames]);
    }
    print("SDL_mixer usual chunk", 1024, mixer1024);
    std::printf(
        "not a device, for the engine's own share: ours on its paced stand-in, whose "
        "buffers keep to absolute deadlines (a steady clock, unlike the dummy driver), "
        "counted with the same one-buffer queue:\n");
    print("ours, steady stand-in", 128, steady, 128 * 2 + margin);
    std::printf("\nthe live margin (ours at 128 frames; late = hits that missed their sample):\n");
    for (int m : sweepMargins) {
        print("margin " + std::to_string(m) + " frames", 128, sweep[m], 128 * 2 + m);
    }
    print("margin " + std::to_string(margin) + " (chosen)", 128, ours[128], 128 * 2 + margin);
    std::printf(
        "\ncallbacks before the estimator's line, in frames (what the margin covers), "
        "over all of our runs:\n");
    for (int frames : buffers) {
        Run all = ours[frames];
        if (frames == 128) {
            for (auto& [m, run] : sweep) {
                all.callbacks.insert(all.callbacks.end(), run.callbacks.begin(),
                                     run.callbacks.end());
            }
        }
        for (double bandwidth : {0.5, 1.0, 2.0}) {
            std::vector<double> early = earlyFrames(all, bandwidth);
            std::sort(early.begin(), early.end());
            const auto q = [&](double p) {
                return early.empty() ? 0.0
                                     : early[std::min(early.size() - 1,
                                                      static_cast<std::size_t>(p * early.size()))];
            };
            std::printf(
                "  %3d frames, loop %.1f Hz: p50 %7.1f  p99 %7.1f  p99.9 %7.1f  max %7.1f"
                "  (%zu callbacks)\n",
                frames, bandwidth, q(0.5), q(0.99), q(0.999), early.empty() ? 0 : early.back(),
                early.size());
        }
    }
    const Stats o = summarise(ours[128].latenciesMs);
    const Stats m128 = summarise(mixer[128].latenciesMs);
    const double target = (128 * 2 + margin) * ours[128].secondsPerFrame * 1000;
    const Stats st = summarise(steady.latenciesMs);
    const double steadyTarget = (128 * 2 + margin) * steady.secondsPerFrame * 1000;
    std::printf(
        "\ngoal at 128 frames, by the device clock: sd under 0.25 ms, p99 within L + queue\n"
        "  dummy driver: ours sd %.3f, p99 %.2f (L + queue %.2f); SDL_mixer sd %.3f, "
        "p99 %.2f\n"
        "  steady stand-in: ours sd %.3f, p99 %.2f (L + queue %.2f)\n",
        o.deviation, o.p99, target, m128.deviation, m128.p99, st.deviation, st.p99, steadyTarget);
    std::filesystem::remove_all(dir);
    return 0;
}
