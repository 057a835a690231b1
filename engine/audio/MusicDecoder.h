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
// resamples it to the device rate and writes it into the feed's ring. Every buffer holds one
// chunk of kChunkFrames, whatever the file's rate: the resampler is given room for one chunk
// at a time. Runs on the decoder thread, or on the main thread when the device is pulled
// headless; one thread at a time.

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

    static constexpr int64_t kChunkFrames = 4096;

  private:
    MusicDecoder() = default;
    // Makes the next frames for the ring into m_pending; false once there are none.
    bool produce();
    void readChunk();

    AudioFile m_file;
    std::optional<Resampler> m_resampler;
    std::shared_ptr<MusicFeed> m_feed;
    std::vector<float> m_read;     // one chunk of a mono file
    std::vector<float> m_stereo;   // one chunk in stereo
    int64_t m_stereoFrames = 0;    // frames in m_stereo
    int64_t m_stereoTaken = 0;     // of them, frames the resampler has taken
    std::vector<float> m_pending;  // device-rate frames not yet in the ring, one chunk at most
    int64_t m_pendingFrames = 0;
    int64_t m_pendingOffset = 0;  // of them, frames already in the ring
    bool m_fileEnded = false;
    bool m_drained = false;  // the resampler has given its last frame
};

}  // namespace engine
