#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/ChannelDownmix.h"

// One audio file opened for reading through libsndfile (WAV, FLAC, Ogg Vorbis, Opus, MP3 and
// the rest libsndfile knows). Reads float frames of at most two channels: a file with more is
// downmixed to stereo (ChannelDownmix.h). Files at a sample rate outside kMinSampleRate to
// kMaxSampleRate are refused. Not for the audio thread; one thread at a time.

typedef struct sf_private_tag SNDFILE;

namespace engine {

// The sample rates played: from telephone-grade recordings to the highest rate studio
// converters run at. Beyond them a file is damaged or hostile (a 1 Hz header makes a few bytes
// last for hours at the device rate).
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 768000;
inline constexpr bool isPlayableSampleRate(int rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

class AudioFile {
  public:
    AudioFile() = default;
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    ~AudioFile();

    // Opens the file; on failure returns false and error() says why. Logs nothing.
    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    const std::string& error() const { return m_error; }

    int sampleRate() const { return m_sampleRate; }
    // Channels that read() delivers: 1 or 2.
    int channelCount() const { return m_fileChannels > 1 ? 2 : 1; }
    // Frames the file reports; some formats only estimate it.
    int64_t frameCount() const { return m_frameCount; }

    // Moves the read position to `frame`; false if the file cannot seek there.
    bool seek(int64_t frame);
    // Reads up to frameCount frames of channelCount() interleaved samples; returns the frames
    // read, 0 at the end or on a read error.
    int64_t read(float* out, int64_t frameCount);

  private:
    // A held file (ResidentFiles.h) and libsndfile's read position in it.
    struct HeldBytes {
        const std::string* bytes = nullptr;
        int64_t at = 0;
    };

    bool refuse(const std::string& reason);

    HeldBytes m_held;  // what m_file reads when the file is held
    SNDFILE* m_file = nullptr;
    std::string m_error;
    int m_sampleRate = 0;
    int m_fileChannels = 0;
    int64_t m_frameCount = 0;
    std::optional<ChannelDownmix> m_downmix;  // for a file with more than two channels
    std::vector<float> m_wide;                // its frames as the file gives them
};

}  // namespace engine
