#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOptions.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/LiveMarginEstimator.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicStream.h"
#include "engine/audio/PreparedEffect.h"
#include "engine/audio/SampleClockEstimator.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/StartedVoice.h"
#include "engine/audio/WavCapture.h"

// The engine's sound service: the sound-effect player, the music stream and the output they
// play through. The host chooses the output (a sound device, a silent stand-in) and hands it
// over in open(); headless there is no output, and the frame loop asks for each frame's sound
// with pull().
//
// Timing. Everything is placed on the mixer's sample clock (48 kHz frames since open). A live
// hit (playEffect) sounds a fixed delay after the call: the sample being mixed at the moment of
// the call plus liveLatencyFrames() (one device buffer plus a margin). On a device the moment
// is mapped onto the sample clock by the output's own clock when it has one (a JACK server's
// frame clock, a PipeWire graph's cycles), else by an estimator that the audio callback feeds,
// so the delay from the call to the sound is the same for every hit, whatever the buffer's
// phase; headless the mapping is exact. With an output's own clock the margin is measured while
// it runs (LiveMarginEstimator): the scatter of the callbacks around that clock, so that no hit
// comes too late for its buffer; on the estimator's line it is the fixed kLiveMarginFrames.
// Scheduled plays (playEffectAt, music().playAt) name their
// sample directly; a play whose sample has passed when the mixer sees it plays at once and is
// counted in lateStarts().
//
// Recording and replay:
//   const int64_t at = audio.playEffect("snare.ogg");  // a live hit; store `at` with the hit
//   // replay: one group per replay, its start on the sample clock, hits fed 0.2 s ahead
//   const uint32_t group = audio.newGroup();
//   const int64_t start = audio.mixPosition() + audio.liveLatencyFrames();
//   audio.music().playAt(start, songSeconds);  // the song from where the take began
//   AudioEngine::EffectOptions options;
//   options.group = group;
//   audio.playEffectAt("snare.ogg", start + (at - takeStart), options);
//   ...
//   audio.cancelGroup(group);  // stop: nothing of the replay sounds after this
//   audio.music().stop();
// While playing along, music().positionSeconds() is the position being heard, so a hit
// recorded against the song lines up with what the player heard.
//
// Every function is main thread only, but for those marked for the audio thread: a note read
// in the output's own callback starts there (prepareEffect, then playPreparedInCallback).

namespace engine {

class AudioEngine {
  public:
    static constexpr int kSampleRate = 48000;
    // Returned by the play calls when nothing will play.
    static constexpr int64_t kNotPlayed = -1;
    // Added to one buffer for the live delay headless, and on a device until the scatter of
    // its callbacks has been measured.
    static constexpr int kLiveMarginFrames = 96;  // 2 ms
    // Entries the start log keeps between two takeStartLog() calls; older ones are dropped.
    static constexpr std::size_t kStartLogCapacity = 4096;

    // Called on the audio thread after each buffer is mixed, with the buffer and the sample
    // time of its first frame; for benchmarks and tests, so it must be real-time safe.
    using OutputTap = void (*)(void* user, const float* frames, int frameCount,
                               int64_t firstSample);

    // How a scheduled play sounds.
    struct EffectOptions {
        bool loop = false;
        float pitch = 1.0f;  // playback rate
        float pan = 0.0f;    // -1 (left) to 1 (right)
        float gain = 1.0f;   // times the effects volume at the call
        uint32_t group = 0;  // 0, or a group from newGroup() that cancelGroup() cancels
        // 0, or the choke group of the sound; a play with `chokes` fades out (in
        // Mixer::kChokeFadeFrames) the group's voices that sound when it starts.
        uint32_t chokeGroup = 0;
        bool chokes = false;
    };

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Starts `output` and plays through it until close(). If it is null or will not start,
    // logs one line, plays through a silent stand-in in real time and returns false.
    bool open(std::unique_ptr<AudioOutput> output, const AudioOptions& options = {});
    // Opens headless (options.headless): no device; pull() renders, up to options.clock's time
    // or by frame counts.
    bool open(const AudioOptions& options);
    // Stops the output and the music, finishes the capture file and drops every voice.
    void close();
    bool isOpen() const { return m_open; }
    bool isHeadless() const { return m_headless; }
    // Frames per output buffer (headless: the buffer a device would have).
    int bufferFrames() const;
    // What the output is, for the log.
    std::string outputName() const;

    // Sets how a sound name such as "kick.ogg" becomes a file path; by default the name is
    // the path.
    void setPathResolver(std::function<std::string(const std::string&)> resolver);
    // Decodes the named sound now, unless it is already loaded; false (logged) if it cannot.
    bool preloadEffect(const std::string& name);
    // Starts decoding the named sounds on worker threads, several at once, and returns at once;
    // a later preload or play of one of them takes its decoded sound (waiting for the decode
    // if it is still running) instead of decoding it again. Start-up overlaps its loads with
    // opening the window and the device this way.
    void prefetchEffects(const std::vector<std::string>& names);
    // Sets the effects volume, 0 to 1, that every later play multiplies its gain by.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }
    // A live hit: plays the named sound liveLatencyFrames() after the sample being mixed now,
    // loading it first if it was not preloaded. Its gain (effects volume now times `gain`)
    // stays fixed while it sounds. `pitch` is the rate, `pan` runs from -1 (left) to 1
    // (right). Returns the sample of its first frame, or kNotPlayed.
    int64_t playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                       float pan = 0.0f, float gain = 1.0f);
    // A live hit with its options (the group is ignored: a live hit belongs to none).
    int64_t playEffect(const std::string& name, const EffectOptions& options);
    // Plays the named sound with its first frame exactly on `sampleTime` of the sample clock
    // (at once, and counted late, if that has passed when the mixer sees it). Returns the
    // sample it will start on (the next buffer's when `sampleTime` has passed), or kNotPlayed.
    // At most Mixer::kScheduleCapacity plays can wait at once: schedule a window ahead (a
    // second or so), not a whole song.
    int64_t playEffectAt(const std::string& name, int64_t sampleTime, const EffectOptions& options);
    int64_t playEffectAt(const std::string& name, int64_t sampleTime) {
        return playEffectAt(name, sampleTime, EffectOptions{});
    }
    // Makes the named sound ready for plays the audio thread starts (loading it first if it
    // was not preloaded), with the gain, choke and rate of `options`; false if it cannot load.
    bool prepareEffect(const std::string& name, const EffectOptions& options,
                       PreparedEffect& prepared);
    // Audio thread, only inside the output's callback before it renders: plays `effect` at
    // `gain` times its own, `frameOffset` frames into the buffer about to be mixed (the effects
    // volume does not apply). Returns the sample of its first frame, or kNotPlayed when the
    // mixer has no room. Never allocates, locks or logs.
    int64_t playPreparedInCallback(const PreparedEffect& effect, float gain, int frameOffset);
    // A new group for plays that are cancelled together; never 0.
    uint32_t newGroup();
    // Cancels the group's plays that have not started, and fades out (within 3 ms) its
    // voices that started at or after the sample being heard now.
    void cancelGroup(uint32_t group);
    // Stops every effect with a short fade, including scheduled ones.
    void stopAllEffects();

    // Frames the output has mixed; the next buffer starts at this sample.
    int64_t sampleClock() const { return m_mixer.sampleClock(); }
    int sampleRate() const { return kSampleRate; }
    // The sample being mixed at this moment: the estimate of the device's position on the
    // sample clock; headless, the virtual clock's time (or sampleClock() without a clock).
    int64_t mixPosition() const;
    // The sample being heard at this moment: mixPosition() less what waits in the device.
    int64_t heardSample() const;
    // The live delay in frames: one device buffer plus the margin (headless kLiveMarginFrames,
    // on a device with a clock of its own the measured one, on the estimator's line
    // kLiveMarginFrames, unless the options gave a fixed one).
    int64_t liveLatencyFrames() const;
    // The margin of the live delay now, in frames.
    int liveMarginFrames() const;
    // Plays and music starts that came too late for their sample and started at once.
    int64_t lateStarts() const { return m_mixer.lateStarts(); }
    // Commands dropped because the mixer's queue or schedule was full.
    int64_t droppedCommands() const { return m_mixer.droppedCommands(); }

    // The music stream.
    MusicStream& music() { return m_music; }

    // Headless with a clock: mixes every whole sample up to the clock's time (counted from
    // open), so any frame rate adds up to exactly 48000 samples a second.
    void pull();
    // Headless: mixes frameCount more frames now.
    void pull(int frameCount);
    // Takes the effects started since the last take, in order; a play appears once its first
    // frame has been mixed (headless: after the pull that mixed it). Keeps at most
    // kStartLogCapacity between takes (the oldest go first).
    std::vector<StartedVoice> takeStartLog();
    // Start log entries dropped because nobody took them in time.
    int64_t startLogDropped() const { return m_startLogDropped; }

    // Installs the output tap; only while closed.
    void setOutputTap(OutputTap tap, void* user);

  private:
    static void renderOutput(void* self, float* out, int frameCount);
    // The sample being mixed at `seconds` on the monotonic clock, by the mapping in use.
    bool mappedSample(double seconds, double& sample) const;
    // Audio thread, as a device's buffer begins: feeds the estimator and the margin.
    void measureCallback(int64_t firstSample, int frameCount);
    // `mappedAt`: a live hit's mapped moment, to measure its hand-off to the mixer.
    int64_t play(const std::string& name, int64_t sampleTime, const EffectOptions& options,
                 const int64_t* mappedAt = nullptr);
    void mixPulled(int frameCount);
    void applyOptions(const AudioOptions& options);
    void drainStarts();

    Mixer m_mixer{kSampleRate};
    MusicStream m_music{m_mixer};
    SampleClockEstimator m_estimator{kSampleRate};
    std::unique_ptr<AudioOutput> m_output;
    WavCapture m_capture;
    std::vector<float> m_pullBuffer;
    bool m_open = false;
    bool m_headless = false;  // set before an output starts
    int m_headlessBufferFrames = 0;
    int m_headlessQueuedFrames = 0;
    const Clock* m_pullClock = nullptr;
    double m_pullOrigin = 0.0;
    int m_fixedMarginFrames = -1;  // the options' margin, or -1: measured
    LiveMarginEstimator m_margin{kSampleRate, kLiveMarginFrames};
    // Whether the last callback was placed by the output's own clock (audio thread writes).
    std::atomic<bool> m_ownClock{false};
    OutputTap m_tap = nullptr;
    void* m_tapUser = nullptr;

    SoundBank m_sounds{kSampleRate};
    float m_effectsVolume = 1.0f;
    uint32_t m_nextVoiceId = 1;
    uint32_t m_nextGroup = 1;
    std::deque<StartedVoice> m_startLog;
    int64_t m_startLogDropped = 0;
};

}  // namespace engine
