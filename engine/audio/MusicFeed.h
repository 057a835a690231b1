#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/SampleRing.h"

// What one playback of a music file shares between its three parties: the decoder fills the
// ring, the audio callback drains it and counts what it played, the main thread reads the
// counters. A new playback (play, seek) gets a new feed, so no party ever has to flush one.

namespace engine {

struct MusicFeed {
    explicit MusicFeed(int ringFrames) : ring(ringFrames) {}

    SampleRing ring;                         // decoder writes, audio thread reads
    std::atomic<bool> inputEnded{false};     // decoder: the last frame is in the ring
    std::atomic<bool> ended{false};          // audio thread: the last frame has played
    std::atomic<int64_t> framesPlayed{0};    // audio thread: device frames taken so far
    std::atomic<int64_t> underrunFrames{0};  // audio thread: frames the ring could not give
    std::atomic<int64_t> startSample{-1};    // audio thread: the clock's sample of its first frame
};

}  // namespace engine
