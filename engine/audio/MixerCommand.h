#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/MusicFeed.h"
#include "engine/audio/Sound.h"

// Messages from the controlling thread to the mixer, and the mixer's report of a started voice.
// Plain values moved through lock-free queues.

namespace engine {

struct MixerCommand {
    enum class Type : uint8_t {
        None,
        PlayEffect,
        StopAllEffects,
        StartMusic,
        StopMusic,
        SetMusicVolume,
        CancelGroup
    };
    static constexpr int64_t kAsSoonAsPossible = -1;

    Type type = Type::None;
    std::shared_ptr<const Sound> sound;           // PlayEffect
    std::shared_ptr<MusicFeed> music;             // StartMusic
    int64_t startSampleTime = kAsSoonAsPossible;  // PlayEffect, StartMusic: a sample of the clock
    uint32_t group = 0;  // PlayEffect: 0 or a group that CancelGroup cancels; CancelGroup: which
    int64_t fromSample = 0;  // CancelGroup: its voices that started here or later fade out
    uint32_t voiceId = 0;    // PlayEffect: reported back when it starts
    uint32_t tag = 0;        // PlayEffect: the caller's own value, reported back
    float gain = 1.0f;       // PlayEffect: fixed for the voice
    float pan = 0.0f;        // PlayEffect: -1 left .. 1 right
    float pitch = 1.0f;      // PlayEffect: playback rate
    bool loop = false;       // PlayEffect
    // PlayEffect: 0, or the choke group the voice belongs to; when `chokes` is set, starting it
    // fades out the group's voices that sound (a closing hi-hat cuts the open one).
    uint32_t chokeGroup = 0;
    bool chokes = false;
    float volume = 1.0f;  // SetMusicVolume
};

// A voice that the mixer has started, at the sample of its first frame.
struct VoiceStart {
    uint32_t voiceId = 0;
    uint32_t tag = 0;
    float gain = 1.0f;
    int64_t sampleTime = 0;
};

}  // namespace engine
