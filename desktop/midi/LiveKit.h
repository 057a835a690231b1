#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/PreparedEffect.h"

namespace engine {
class AudioEngine;
}

// What the audio callback needs to play a drum note by itself, built on the main thread and
// immutable once built: for each note a pad of the kit answers to and each velocity, the sounds
// of the pad's takes (its hits take them in turn) with their gains and chokes, as the play
// surface would play them; and each pad's stored volume.

namespace desktop::midi {

// The sounds part, which changes only with the kit.
struct LiveKitSounds {
    struct Voice {
        uint16_t effect;  // index into `effects`
        float gain;       // the layer's gain at this velocity, times the pad's volume at the hit
    };
    struct Takes {
        uint32_t first = 0;  // into `voices`
        uint16_t count = 0;  // 0: the note plays nothing at this velocity
    };
    struct Note {
        int pad = -1;  // -1: no pad of the kit answers to it
        std::array<Takes, 128> byVelocity{};
    };
    std::vector<engine::PreparedEffect> effects;
    std::vector<Voice> voices;
    std::array<Note, 128> notes{};
    int padCount = 0;
};

struct LiveKit {
    static constexpr int kPads = 10;
    std::shared_ptr<const LiveKitSounds> sounds;  // never null
    std::array<float, kPads> volumes{};
};

// Main thread: the sounds of the kit on show (loading any not yet loaded); null when none of
// them can be loaded.
std::shared_ptr<const LiveKitSounds> buildLiveKitSounds(engine::AudioEngine& audio);
// Main thread: the stored volume of every pad.
std::array<float, LiveKit::kPads> storedPadVolumes();

}  // namespace desktop::midi
