// Cost of the mixer's callback: 64 voices mixed into one 128-frame buffer, as a fraction of
// the buffer's duration, beside SDL's own SDL_MixAudioFormat summing the same 64 sources.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/audio/Stats.h"
#include "engine/audio/Mixer.h"
#include "tests/engine/audio/ToneFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBufferFrames = 128;
constexpr int kVoices = 64;
constexpr int kBuffers = 20000;
// 128 frames at 48000 a second last about 2666.7 us, the time one callback has to deliver its
// buffer.
const double kBufferUs = kBufferFrames * 1e6 / 48000;

// Times each call by itself rather than the whole loop, so that summarise() can give a p99 as well
// as a mean.
template <typename RenderOnce>
Stats timeBuffers(RenderOnce renderOnce) {
    // Untimed calls first, so one-off costs such as cold caches stay out of the figures.
    for (int i = 0; i < 200; ++i) renderOnce();
    std::vector<double> micros;
    // Reserved up front so no reallocation falls between the timed calls.
    micros.reserve(kBuffers);
    for (int i = 0; i < kBuffers; ++i) {
        const auto start = Clock::now();
        renderOnce();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return summarise(micros);
}

// A mean of 64 us, for example, prints as 2.40 % of the buffer and 1000.0 ns per voice.
void print(const char* name, const Stats& s) {
    std::printf(
        "%-44s mean %7.2f us (%5.2f %% of the buffer), p99 %7.2f us (%5.2f %%), "
        "%6.1f ns per voice\n",
        name, s.mean, 100 * s.mean / kBufferUs, s.p99, 100 * s.p99 / kBufferUs,
        1000 * s.mean / kVoices);
}

Stats mixOurs(float pitch) {
    engine::Mixer mixer;
    auto sound =
        std::make_shared<const engine::Sound>(tonefile::sine(48000, 440.0, 48000, 0.01f, 2), 2);
    for (int v = 0; v < kVoices; ++v) {
        engine::MixerCommand command;
        command.type = engine::MixerCommand::Type::PlayEffect;
        command.sound = sound;
        // The sound lasts 48000 frames, or 375 buffers at pitch 1, while 20200 are rendered;
        // without looping the voices would end and later buffers would cost almost nothing.
        command.loop = true;
        command.pitch = pitch;
        command.pan = v % 2 ? 0.3f : -0.3f;
        mixer.post(command);
    }
    std::vector<float> out(kBufferFrames * 2);
    return timeBuffers([&] { mixer.render(out.data(), kBufferFrames); });
}

Stats mixSdl() {
    const std::vector<float> source = tonefile::sine(48000, 440.0, 48000, 0.01f, 2);
    std::vector<float> out(kBufferFrames * 2);
    std::size_t position = 0;
    return timeBuffers([&] {
        // SDL adds into the buffer, so it must start from zero each time; the clearing is timed
        // too.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            // Spreads the voices 331 frames apart. The modulus keeps the start at 47871 or below,
            // so reading 128 frames ends inside the 48000-frame source.
            const std::size_t at = (position + v * 331) % (48000 - kBufferFrames);
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(source.data() + at * 2), AUDIO_F32SYS,
                               kBufferFrames * 2 * sizeof(float), SDL_MIX_MAXVOLUME);
        }
        position = (position + kBufferFrames) % (48000 - kBufferFrames);
    });
}

}  // namespace

int main() {
    std::printf("bench_audio_mix_cost: %d voices, %d-frame buffer (%.1f us), %d buffers timed\n",
                kVoices, kBufferFrames, kBufferUs, kBuffers);
    const Stats plain = mixOurs(1.0f);
    print("ours, 64 voices at pitch 1", plain);
    print("ours, 64 voices pitched (interpolating)", mixOurs(1.37f));
    print("baseline SDL_MixAudioFormat, 64 sources", mixSdl());
    // The verdict uses the p99 of the pitch 1 run, which must stay under about 133.3 us; the
    // pitched run is only printed, and the exit code is 0 either way.
    std::printf(
        "goal: under 5 %% of the buffer for 64 voices; ours %.2f %% mean, %.2f %% p99 (%s)\n",
        100 * plain.mean / kBufferUs, 100 * plain.p99 / kBufferUs,
        plain.p99 < 0.05 * kBufferUs ? "met" : "NOT met");
    return 0;
}
