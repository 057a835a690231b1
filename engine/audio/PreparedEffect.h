#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/Sound.h"

// A sound effect made ready on the main thread for a play the audio thread starts itself:
// the decoded sound, its tag in the start log and how it sounds. Plain values; copying one
// copies a reference to the sound, which allocates nothing.

namespace engine {

struct PreparedEffect {
    std::shared_ptr<const Sound> sound;
    uint32_t tag = 0;
    float gain = 1.0f;  // times the gain given at the play
    float pan = 0.0f;
    float pitch = 1.0f;
    uint32_t chokeGroup = 0;
    bool chokes = false;
};

}  // namespace engine
