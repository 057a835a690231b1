#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioFile.h"
#include "engine/audio/MusicFeed.h"
#include "engine/audio/Resampler.h"

// Reads one playback of a music file into its feed: decodes with libsndfile, makes it stereo,
// resamples it to the device rate and writes it into the feed's ring. Runs on the decoder
// thread, or on the main thread when the device is pulled headless; one thread at a time.

namespace engine {

class MusicDecoder {
  public:
    // Opens `path` and positions it at `startFrame` (a frame of the file). Returns null if the
    // file cannot be opened; `error` then says why.
    static std::unique_ptr<MusicDecoder> open(const std::string& path, int64_t startFrame,
                                              int deviceRate, int ringFrames, std::string& error);

    const std::shared_ptr<MusicFeed>& feed() const { return m_feed; }

    // Decodes until the ring is full or the file has ended; returns true once every frame is
    // in the ring (the feed's inputEnded is then set).
    bool fill();

  private:
    MusicDecoder() = default;
    void decodeChunk();

    AudioFile m_file;
    std::optional<Resampler> m_resampler;
    std::shared_ptr<MusicFeed> m_feed;
    std::vector<float> m_read;     // one chunk as the file gives it
    std::vector<float> m_stereo;   // the chunk in stereo
    std::vector<float> m_pending;  // device-rate frames not yet in the ring
    std::size_t m_pendingOffset = 0;
    bool m_fileEnded = false;
};

}  // namespace engine
