#pragma once

#include <sndfile.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Song files for the desktop host's tests, written with libsndfile into a fresh temporary
// folder that is removed again with the object.

struct SongFolder {
    std::filesystem::path root;

    SongFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-host-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    ~SongFolder() {
        std::error_code error;
        if (!root.empty()) std::filesystem::remove_all(root, error);
    }
    SongFolder(const SongFolder&) = delete;
    SongFolder& operator=(const SongFolder&) = delete;

    // `relative` under the root, with its folders created.
    std::filesystem::path path(const std::string& relative) const {
        std::filesystem::path full = root / relative;
        std::filesystem::create_directories(full.parent_path());
        return full;
    }

    // A stereo sine of `seconds` at `sampleRate`; `format` is a libsndfile format, `title`
    // the title tag when not empty. Returns the file's path, or an empty path on failure.
    std::filesystem::path song(const std::string& relative, double seconds,
                               int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                               const std::string& title = "", int sampleRate = 48000) const {
        const std::filesystem::path file = path(relative);
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 2;
        info.format = format;
        SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
        if (handle == nullptr) return {};
        if (!title.empty()) sf_set_string(handle, SF_STR_TITLE, title.c_str());
        const auto frames = static_cast<sf_count_t>(std::llround(seconds * sampleRate));
        std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
        for (sf_count_t i = 0; i < frames; ++i) {
            const float value =
                0.5f * static_cast<float>(std::sin(i * 2.0 * M_PI * 440.0 / sampleRate));
            samples[2 * i] = samples[2 * i + 1] = value;
        }
        const bool written = sf_writef_float(handle, samples.data(), frames) == frames;
        sf_close(handle);
        return written ? file : std::filesystem::path();
    }

    // A 200 Hz sine at 0.5 in channel `active` of `channels` (-1: in none), `seconds` long;
    // `positions` (libsndfile's SF_CHANNEL_MAP_*) is written as the file's channel map when not
    // empty. Returns the file's path, or an empty path on failure.
    std::filesystem::path tone(const std::string& relative, int channels, int active,
                               int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                               int sampleRate = 48000, const std::vector<int>& positions = {},
                               double seconds = 0.5) const {
        const std::filesystem::path file = path(relative);
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = format;
        SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
        if (handle == nullptr) return {};
        if (!positions.empty() &&
            sf_command(handle, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(positions.data()),
                       static_cast<int>(positions.size() * sizeof(int))) != SF_TRUE) {
            sf_close(handle);
            return {};
        }
        const auto frames = static_cast<sf_count_t>(std::llround(seconds * sampleRate));
        std::vector<float> samples(static_cast<std::size_t>(frames * channels));
        for (sf_count_t i = 0; active >= 0 && i < frames; ++i) {
            samples[i * channels + active] =
                0.5f * static_cast<float>(std::sin(i * 2.0 * M_PI * 200.0 / sampleRate));
        }
        const bool written = sf_writef_float(handle, samples.data(), frames) == frames;
        sf_close(handle);
        return written ? file : std::filesystem::path();
    }

    // A file holding `bytes`.
    std::filesystem::path text(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = path(relative);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // A named pipe; opening it for reading would block until a writer comes.
    std::filesystem::path fifo(const std::string& relative) const {
        const std::filesystem::path file = path(relative);
        mkfifo(file.c_str(), 0600);
        return file;
    }
};
