// Plays several generated test tones, at several source rates and formats, on a schedule of
// sample times through the headless audio engine into a captured WAV, then reads the WAV back
// and checks that each tone begins on exactly its sample and plays unaltered.
//   bench_schedule_demo [capture.wav]

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundLoader.h"
#include "tests/engine/audio/ToneFile.h"

namespace {

struct Tone {
    std::string file;
    int rate;
    int channels;
    int format;
    std::vector<float> samples;
};

std::vector<Tone> makeTones() {
    std::vector<Tone> tones;
    tones.push_back({"a440.wav", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                     tonefile::sine(4800, 440.0, 48000, 0.5f)});
    tones.push_back({"e659.flac", 44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                     tonefile::sine(4410, 659.25, 44100, 0.5f)});
    std::vector<float> chirp(3000 * 2);
    for (int i = 0; i < 3000; ++i) {
        const double t = i / 48000.0;
        chirp[i * 2] =
            static_cast<float>(0.4 * std::cos(2 * std::numbers::pi * (300 + 20000 * t) * t));
        chirp[i * 2 + 1] = -chirp[i * 2];
    }
    tones.push_back({"chirp.wav", 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24, chirp});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
    std::vector<float> burst(2205);
    for (float& s : burst) s = noise(random);
    tones.push_back({"noise.ogg", 22050, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS, burst});
    return tones;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string capture = argc > 1 ? argv[1] : "schedule_demo.wav";
    const std::filesystem::path dir = tonefile::makeTempDir();
    std::vector<Tone> tones = makeTones();
    for (const Tone& tone : tones) {
        if (!tonefile::write(dir / tone.file, tone.samples, tone.channels, tone.rate,
                             tone.format)) {
            std::fprintf(stderr, "bench_schedule_demo: cannot write %s\n", tone.file.c_str());
            return 1;
        }
    }

    engine::AudioEngine audio;
    audio.setPathResolver([&](const std::string& name) { return (dir / name).string(); });
    engine::AudioOptions options;
    options.headless = true;
    options.capturePath = capture;
    audio.open(options);
    for (const Tone& tone : tones) audio.preloadEffect(tone.file);

    // Onsets at awkward samples: inside loop frames, on their edges and one sample off them.
    // Each tone is at most 4800 frames at the device rate and ends 200 frames or more before
    // the next one starts.
    struct Hit {
        std::size_t tone;
        int64_t sampleTime;
    };
    const std::vector<Hit> hits = {{0, 1001},  {1, 6399},  {2, 12000}, {3, 17337}, {0, 22801},
                                   {2, 28001}, {1, 33600}, {3, 38789}, {0, 44000}, {1, 49599}};
    for (const Hit& hit : hits) audio.playEffectAt(tones[hit.tone].file, hit.sampleTime);
    const int frames = 70;  // 1.17 s of 60 Hz loop frames
    for (int frame = 0; frame < frames; ++frame) audio.pull(audio.sampleRate() / 60);
    const std::vector<engine::StartedVoice> started = audio.takeStartLog();
    audio.close();

    const std::vector<float> captured = tonefile::read(capture);
    std::printf("bench_schedule_demo: %zu hits of %zu tones into %s (%zu frames)\n", hits.size(),
                tones.size(), capture.c_str(), captured.size() / 2);
    std::printf("%-10s %9s %9s %9s %s\n", "tone", "scheduled", "onset", "logged", "samples");
    int failures = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        const Tone& tone = tones[hit.tone];
        // What the tone sounds like at the device rate, decoded the way the engine decodes it.
        const auto reference = engine::loadSound((dir / tone.file).string(), 48000);
        const int64_t length = reference->frameCount();
        int64_t onset = -1;
        for (int64_t f = std::max<int64_t>(0, hit.sampleTime - 200);
             f < hit.sampleTime + length && onset < 0; ++f) {
            if (captured[f * 2] != 0.0f || captured[f * 2 + 1] != 0.0f) onset = f;
        }
        bool same = true;
        for (int64_t f = 0; f < length && same; ++f) {
            const int channels = reference->channelCount();
            const float left = reference->samples()[f * channels];
            const float right = reference->samples()[f * channels + channels - 1];
            same = captured[(hit.sampleTime + f) * 2] == left &&
                   captured[(hit.sampleTime + f) * 2 + 1] == right;
        }
        const int64_t logged = i < started.size() ? started[i].sampleTime : -1;
        const bool ok = onset == hit.sampleTime && logged == hit.sampleTime && same;
        failures += !ok;
        std::printf("%-10s %9lld %9lld %9lld %s%s\n", tone.file.c_str(),
                    static_cast<long long>(hit.sampleTime), static_cast<long long>(onset),
                    static_cast<long long>(logged), same ? "identical" : "DIFFERENT",
                    ok ? "" : "   <- MISMATCH");
    }
    std::printf("%s: %d of %zu onsets on their exact sample\n", failures ? "FAILED" : "ok",
                static_cast<int>(hits.size()) - failures, hits.size());
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
