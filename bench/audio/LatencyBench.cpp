// Trigger-to-output latency through the real SDL device path (run it with SDL's dummy driver):
// the time from the play call to the audio callback that produces the hit's first non-zero
// sample. Ours at its default buffer, beside SDL_mixer with its usual 1024-frame chunk (and,
// for reference, at our buffer size), each measured the same way over the same click.

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "bench/audio/Stats.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/backends/SdlAudioOutput.h"
#include "tests/engine/audio/ToneFile.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Watches the mixed buffers on the audio thread: lock-free, no allocation.
struct Probe {
    std::atomic<bool> armed{false};
    std::atomic<int64_t> hitNs{0};
    std::atomic<int64_t> buffers{0};
    std::atomic<int64_t> silentBuffers{0};

    void see(const float* samples, int count) {
        bool sound = false;
        for (int i = 0; i < count; ++i) sound |= samples[i] != 0.0f;
        if (sound && armed.exchange(false)) hitNs.store(nowNs());
        if (!sound) silentBuffers.fetch_add(1);
        buffers.fetch_add(1);
    }
};

Probe g_probe;

struct Result {
    Stats latencyMs;
    double callbackPeriodMs = 0;
    int hits = 0;
};

// Plays `hits` clicks, each at a random phase of the device's buffer period, and times them.
template <typename PlayClick>
Result measure(int hits, double bufferMs, PlayClick playClick) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> phase(0.0, bufferMs);
    std::vector<double> latencies;
    const int64_t startNs = nowNs();
    const int64_t startBuffers = g_probe.buffers.load();
    for (int hit = 0; hit < hits; ++hit) {
        // Start from silence, so the first non-zero sample belongs to this hit.
        const int64_t silent = g_probe.silentBuffers.load();
        while (g_probe.silentBuffers.load() == silent) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(phase(random)));
        g_probe.hitNs.store(0);
        g_probe.armed.store(true);
        const int64_t playNs = nowNs();
        playClick();
        while (g_probe.hitNs.load() == 0) std::this_thread::yield();
        latencies.push_back((g_probe.hitNs.load() - playNs) / 1e6);
    }
    Result result;
    result.latencyMs = summarise(latencies);
    result.hits = hits;
    result.callbackPeriodMs =
        (nowNs() - startNs) / 1e6 / static_cast<double>(g_probe.buffers.load() - startBuffers);
    return result;
}

void print(const char* name, int bufferFrames, const Result& r) {
    std::printf(
        "%-34s buffer %4d frames (%6.2f ms), callback every %6.2f ms: "
        "median %6.2f ms, p99 %6.2f ms, max %6.2f ms over %d hits\n",
        name, bufferFrames, bufferFrames * 1000.0 / 48000, r.callbackPeriodMs, r.latencyMs.median,
        r.latencyMs.p99, r.latencyMs.max, r.hits);
}

Result measureOurs(const std::string& clickPath, int hits) {
    engine::AudioEngine audio;
    audio.setOutputTap([](void*, const float* frames, int frameCount,
                          int64_t) { g_probe.see(frames, frameCount * 2); },
                       nullptr);
    if (!audio.open(engine::openSoundOutput(engine::AudioEngine::kSampleRate, 128))) {
        std::fprintf(stderr,
                     "bench_audio_latency: no SDL audio device (set SDL_AUDIODRIVER=dummy)\n");
        std::exit(1);
    }
    audio.preloadEffect(clickPath);
    Result result =
        measure(hits, audio.bufferFrames() * 1000.0 / 48000, [&] { audio.playEffect(clickPath); });
    audio.close();
    return result;
}

Result measureSdlMixer(const std::string& clickPath, int hits, int chunkFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(48000, AUDIO_F32SYS, 2, chunkFrames, nullptr, 0) != 0) {
        std::fprintf(stderr, "bench_audio_latency: SDL_mixer cannot open: %s\n", Mix_GetError());
        std::exit(1);
    }
    Mix_Chunk* click = Mix_LoadWAV(clickPath.c_str());
    if (!click) {
        std::fprintf(stderr, "bench_audio_latency: SDL_mixer cannot load the click: %s\n",
                     Mix_GetError());
        std::exit(1);
    }
    Mix_SetPostMix(
        [](void*, Uint8* stream, int bytes) {
            g_probe.see(reinterpret_cast<const float*>(stream),
                        bytes / static_cast<int>(sizeof(float)));
        },
        nullptr);
    Result result =
        measure(hits, chunkFrames * 1000.0 / 48000, [&] { Mix_PlayChannel(-1, click, 0); });
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(click);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int hits = 1000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hits") == 0) hits = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::filesystem::path dir = tonefile::makeTempDir();
    const std::string click = (dir / "click.wav").string();
    // 2 ms, 16-bit, so both players read the same file; it ends within one buffer.
    tonefile::write(click, tonefile::sine(96, 1000.0, 48000, 0.5f), 1, 48000,
                    SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("bench_audio_latency: SDL audio driver %s, %d hits each\n",
                driver ? driver : "(default)", hits);
    const Result ours = measureOurs(click, hits);
    print("ours (engine::AudioEngine)", 128, ours);
    const Result baseline = measureSdlMixer(click, hits, 1024);
    print("baseline SDL_mixer, usual chunk", 1024, baseline);
    const Result sameBuffer = measureSdlMixer(click, hits, 128);
    print("SDL_mixer at our buffer size", 128, sameBuffer);

    const double bufferMs = 128 * 1000.0 / 48000;
    std::printf("goal: p99 <= one buffer + 1 ms = %.2f ms; ours p99 %.2f ms (%s)\n", bufferMs + 1.0,
                ours.latencyMs.p99, ours.latencyMs.p99 <= bufferMs + 1.0 ? "met" : "NOT met");
    std::printf("latency ratio ours / SDL_mixer(1024): median %.3f, p99 %.3f\n",
                ours.latencyMs.median / baseline.latencyMs.median,
                ours.latencyMs.p99 / baseline.latencyMs.p99);
    std::filesystem::remove_all(dir);
    return 0;
}
