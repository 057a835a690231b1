#pragma once

#include <cstdint>

// The one clock the play surface, the take and the replay count on: the sound engine's sample
// clock. Without a sound engine the director's clock stands in, read in samples. Main thread
// only.
struct SoundClock {
    int64_t mixed;  // where the sound engine's next buffer starts
    int64_t heard;  // the sample being heard now
    int64_t live;   // where a live hit made now starts to sound

    // The clock now.
    static SoundClock now();
    // Samples a second.
    static int sampleRate();
};
