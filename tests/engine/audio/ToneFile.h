#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

// Test tones for the audio tests and benchmarks: made here, written with libsndfile into a
// fresh temporary folder, and read back.

namespace tonefile {

// A new empty folder under the system's temporary folder.
inline std::filesystem::path makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "drumkit-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path();
    return pattern;
}

// Writes interleaved samples; `format` is a libsndfile major|minor format.
inline bool write(const std::filesystem::path& path, const std::vector<float>& samples,
                  int channels, int sampleRate, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Reads a whole file as interleaved floats; empty if it cannot be read.
inline std::vector<float> read(const std::filesystem::path& path, int* channels = nullptr,
                               int* sampleRate = nullptr) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (channels) *channels = info.channels;
    if (sampleRate) *sampleRate = info.samplerate;
    return samples;
}

// A sine of `frames` frames in every channel, starting at phase `phase` radians.
inline std::vector<float> sine(int frames, double frequency, int sampleRate, float amplitude,
                               int channels = 1, double phase = std::numbers::pi / 2) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate + phase));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] = value;
    }
    return samples;
}

// A constant level, `frames` frames in every channel.
inline std::vector<float> constant(int frames, float level, int channels = 1) {
    return std::vector<float>(static_cast<std::size_t>(frames) * channels, level);
}

}  // namespace tonefile
