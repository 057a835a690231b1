#pragma once

#include <cstdint>
#include <string>

// One entry of the audio engine's log of started sound effects.

namespace engine {

struct StartedVoice {
    std::string sound;   // the name given to playEffect
    float gain = 1.0f;   // effects volume at the call times the call's gain
    int64_t sampleTime;  // the sample of the device clock where its first frame played
};

}  // namespace engine
