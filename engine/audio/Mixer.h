#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/MixerCommand.h"
#include "engine/audio/SpscQueue.h"

// The real-time mixer: sound-effect voices, one music stream, a sample clock and a soft
// limiter, rendered into interleaved stereo float frames by a pure render() that needs no
// device. Plays and music starts can wait for an exact sample of the clock; a play can belong
// to a group whose waiting plays are cancelled together. Two threads use it: one controlling
// thread (post, collectRetired, popStart) and one audio thread (render, and playFromAudioThread
// for plays the audio callback starts itself). render() and playFromAudioThread() never lock,
// allocates, logs, touches files or drops the last reference to anything: references it is done
// with go back to the controlling thread, which releases them in collectRetired(). Rendering in
// pieces of any size gives the same output as rendering in one pass.

namespace engine {

class Mixer {
  public:
    static constexpr int kVoiceCount = 64;   // voices that sound at once
    static constexpr int kFadeFrames = 128;  // fade-out of a stolen or stopped voice
    // Fade-out of a choked voice (5 ms at 48 kHz): quick as a hand on a cymbal, yet a ramp,
    // not a step.
    static constexpr int kChokeFadeFrames = 240;
    // Fade-out of the music when it stops or another start replaces it (10 ms at 48 kHz); a new
    // start sounds at once, over the old one's fade.
    static constexpr int kMusicFadeFrames = 480;
    static constexpr int kCommandCapacity = 1024;
    static constexpr int kScheduleCapacity = 1024;  // plays and starts waiting for their sample

    explicit Mixer(int sampleRate = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Controlling thread: queues a command for the next render. Returns false, counts the drop
    // and leaves the command untouched when the queue is full; never blocks.
    bool post(MixerCommand& command);
    // Controlling thread: releases the references the audio thread has handed back.
    void collectRetired();
    // Controlling thread: takes the next report of a started voice; false when there is none.
    bool popStart(VoiceStart& start);

    // Audio thread: mixes frameCount frames into `out` (2 * frameCount floats, overwritten)
    // and advances the sample clock by frameCount.
    void render(float* out, int frameCount);
    // Audio thread, between two renders: a play the audio callback starts itself (a note read
    // in that callback), taken as post() would take it, so the next render starts it on its
    // sample. The command's sound is copied, never released here. False, counted as dropped,
    // when the schedule or the room for references handed back is full.
    bool playFromAudioThread(const MixerCommand& command);

    // Only while no thread renders: drops every voice, command and the music, and sets the
    // clock back to 0; references are released on the calling thread.
    void reset();

    // Any thread: frames rendered so far; the next render starts at this sample.
    int64_t sampleClock() const { return m_clock.load(std::memory_order_acquire); }
    int sampleRate() const { return m_sampleRate; }
    // Any thread: commands dropped, by a full queue or a full schedule.
    int64_t droppedCommands() const { return m_dropped.load(std::memory_order_relaxed); }
    // Any thread: plays and music starts whose sample had already passed when the mixer saw
    // them; they started at once, at the first sample of that render.
    int64_t lateStarts() const { return m_late.load(std::memory_order_relaxed); }
    // Any thread: voices started so far.
    int64_t startedVoices() const { return m_started.load(std::memory_order_relaxed); }
    // Any thread: voices sounding (not fading) after the last render.
    int activeVoices() const { return m_activeCount.load(std::memory_order_relaxed); }

  private:
    static constexpr int kSlotCount = kVoiceCount + 16;  // room for voices fading out
    static constexpr int kRetireCapacity = 2048;
    static constexpr int kBlockFrames = 256;

    struct Voice {
        std::shared_ptr<const Sound> sound;
        bool active = false;
        bool loop = false;
        int fadeRemaining = 0;         // > 0 while fading out
        int fadeFrames = kFadeFrames;  // the length of that fade
        double position = 0.0;         // frames into the sound
        float pitch = 1.0f;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        int64_t startTime = 0;
        uint64_t order = 0;  // start order, to find the oldest
        uint32_t group = 0;
        uint32_t chokeGroup = 0;
    };

    void processCommands(int64_t now);
    void schedule(MixerCommand& command);
    void startScheduled(MixerCommand& command, int64_t sampleTime);
    void startVoice(MixerCommand& command, int64_t sampleTime);
    void startMusic(MixerCommand& command, int64_t sampleTime);
    Voice& claimSlot();
    void mixVoices(float* out, int frameCount);
    bool mixVoice(Voice& voice, float* out, int frameCount);
    void mixMusic(float* out, int frameCount);
    bool mixFeed(MusicFeed& feed, bool fading, int& fadeRemaining, float& gain, float* out,
                 int frameCount);
    void finishVoice(Voice& voice);
    void fadeOut(Voice& voice, int frames);
    void choke(uint32_t chokeGroup);
    void stopAllEffects();
    void cancelGroup(uint32_t group, int64_t fromSample);
    template <typename Match>
    void dropScheduled(Match match);
    template <typename T>
    void retire(std::shared_ptr<T>& reference);

    const int m_sampleRate;

    // Queues between the threads.
    SpscQueue<MixerCommand> m_commands{kCommandCapacity};
    SpscQueue<std::shared_ptr<const void>> m_retired{kRetireCapacity};
    SpscQueue<VoiceStart> m_starts{4096};
    // References the audio side owns or has handed back but not yet collected: both threads
    // add to it, the controlling thread takes away what it collects.
    std::atomic<int64_t> m_inFlight{0};
    bool reserveReferences(int count);

    // Audio thread state.
    std::array<Voice, kSlotCount> m_voices;
    std::array<MixerCommand, kScheduleCapacity> m_schedule;  // sorted by start, then arrival
    int m_scheduleCount = 0;
    uint64_t m_startOrder = 0;
    std::shared_ptr<MusicFeed> m_music;
    float m_musicGain = 1.0f;
    float m_musicTarget = 1.0f;
    bool m_musicStopping = false;  // fading out after a stop
    int m_musicFadeRemaining = 0;
    std::shared_ptr<MusicFeed> m_outgoing;  // the music a start replaced, fading out
    int m_outgoingFadeRemaining = 0;
    std::array<float, kBlockFrames * 2> m_scratch{};

    std::atomic<int64_t> m_clock{0};
    std::atomic<int64_t> m_dropped{0};
    std::atomic<int64_t> m_started{0};
    std::atomic<int64_t> m_late{0};
    std::atomic<int> m_activeCount{0};
};

}  // namespace engine
