#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOptions.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicStream.h"
#include "engine/audio/Sound.h"
#include "engine/audio/StartedVoice.h"
#include "engine/audio/WavCapture.h"

// The engine's sound service, reached through engine::context().audio: the sound-effect
// player, the music stream and the output they play through (an SDL device at 48 kHz float
// stereo, a silent stand-in when no device opens, or, headless, a mixer pulled by the frame
// loop). Every function is main thread only.

namespace engine {

class AudioOutput;

class AudioEngine {
  public:
    static constexpr int kSampleRate = 48000;

    // Called on the audio thread after each buffer is mixed, with the buffer and the sample
    // time of its first frame; for benchmarks and tests, so it must be real-time safe.
    using OutputTap = void (*)(void* user, const float* frames, int frameCount,
                               int64_t firstSample);

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the output. Headless: no device, pull() mixes. Otherwise the SDL device; if it
    // cannot open, logs one line, plays silently in real time and returns false.
    bool open(const AudioOptions& options);
    // Stops the output and the music, finishes the capture file and drops every voice.
    void close();
    bool isOpen() const { return m_open; }
    bool isHeadless() const { return m_headless; }
    // Frames per output buffer (the clamped option).
    int bufferFrames() const { return m_bufferFrames; }

    // Sets how a sound name such as "kick.ogg" becomes a file path; by default the name is
    // the path.
    void setPathResolver(std::function<std::string(const std::string&)> resolver);
    // Decodes the named sound now, unless it is already loaded; false (logged) if it cannot.
    bool preloadEffect(const std::string& name);
    // Sets the effects volume, 0 to 1, that every later play multiplies its gain by.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }
    // Plays the named sound in the next buffer, loading it first if it was not preloaded. Its
    // gain (effects volume now times `gain`) stays fixed while it sounds. `pitch` is the rate,
    // `pan` runs from -1 (left) to 1 (right). Returns a voice id, or 0 if nothing will play.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    // As playEffect, but the first frame plays exactly at `sampleTime` on the sample clock
    // (at once if that time has passed).
    unsigned playEffectAt(const std::string& name, int64_t sampleTime, bool loop = false,
                          float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    // Stops every effect with a short fade, including scheduled ones.
    void stopAllEffects();

    // Frames the output has rendered; the next buffer starts at this sample.
    int64_t sampleClock() const { return m_mixer.sampleClock(); }
    int sampleRate() const { return kSampleRate; }
    // Commands dropped because the mixer's queue or schedule was full.
    int64_t droppedCommands() const { return m_mixer.droppedCommands(); }

    // The music stream.
    MusicStream& music() { return m_music; }

    // Headless only: mixes frameCount frames now, in step with the frame loop, and appends
    // them to the capture file if there is one.
    void pull(int frameCount);
    // The effects started so far, in order; a play appears once its first frame has been
    // mixed (headless: after the pull that mixed it).
    const std::vector<StartedVoice>& startLog() const;

    // Installs the output tap; only while closed.
    void setOutputTap(OutputTap tap, void* user);

  private:
    static void renderOutput(void* self, float* out, int frameCount);
    std::shared_ptr<const Sound> findOrLoad(const std::string& name, bool retryFailed);
    unsigned play(const std::string& name, int64_t sampleTime, bool loop, float pitch, float pan,
                  float gain);
    void drainStarts() const;

    Mixer m_mixer{kSampleRate};
    MusicStream m_music{m_mixer};
    std::unique_ptr<AudioOutput> m_output;
    WavCapture m_capture;
    std::vector<float> m_pullBuffer;
    bool m_open = false;
    bool m_headless = false;
    int m_bufferFrames = 128;
    OutputTap m_tap = nullptr;
    void* m_tapUser = nullptr;

    std::function<std::string(const std::string&)> m_resolvePath;
    struct Effect {
        std::shared_ptr<const Sound> sound;  // null if loading failed
        uint32_t tag = 0;                    // index into m_effectNames
    };
    std::unordered_map<std::string, Effect> m_effects;
    std::vector<std::string> m_effectNames;
    float m_effectsVolume = 1.0f;
    uint32_t m_nextVoiceId = 1;
    mutable std::vector<StartedVoice> m_startLog;
};

}  // namespace engine
