/*
 * Turns play calls into mixer commands placed on the sample clock, and runs the mixer either from
 * an output's callback or, headless, from pull(). A play looks its sound up in the sound bank,
 * works out a start sample and posts a command; both ways of rendering then meet in
 * renderOutput(). What started comes back from the mixer through drainStarts() into the start log.
 * Live hits depend on mapping the present moment to a sample, so on a device the callback also
 * feeds the timing estimators that the main thread reads. Plays need an open engine, while the tap
 * must be set before opening.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/audio/DenormalGuard.h"
#include "engine/audio/SilentOutput.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Size in frames of the pull buffer and the upper limit of one headless render; mixPulled(2500)
// renders 1024, 1024 and 452 frames.
constexpr int kPullChunkFrames = 1024;

// Needed before std::clamp, which hands a NaN back unchanged because both of its comparisons are
// false.
float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The monotonic clock that the audio callback and the play calls read (the system clock's).
double monotonicSeconds() {
    using namespace std::chrono;
    // A steady clock, so setting the system time does not shift the mapping from seconds to
    // samples.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

AudioEngine::AudioEngine() {
    // Capturing this is sound because the stream is a member and the engine cannot be copied.
    m_music.setHeardSample([this] { return heardSample(); });
}

AudioEngine::~AudioEngine() {
    close();
}

bool AudioEngine::open(const AudioOptions& options) {
    if (!options.headless) {
        logAssert("AudioEngine::open()", "a device is chosen by the host: pass it to open()");
    }
    if (m_open) {
        logAssert("AudioEngine::open()", "already open; closing it first");
        close();
    }
    // Commands posted while closed (a music volume, say) stay queued for the first pull.
    m_open = true;
    // m_output stays null in this mode, and no decoder thread is started because mixPulled()
    // decodes by itself.
    m_headless = true;
    m_estimator.reset();
    m_headlessBufferFrames = clampBufferFrames(options.bufferFrames);
    m_headlessQueuedFrames = std::max(0, options.queuedFrames);
    // Held as a plain pointer until close(), so the clock must live at least that long.
    m_pullClock = options.clock;
    // The clock's reading now counts as sample 0: opened at 10.0 s, a reading of 10.5 s asks for
    // 24000 frames.
    m_pullOrigin = m_pullClock ? m_pullClock->nowSeconds() : 0.0;
    m_pullBuffer.assign(static_cast<std::size_t>(kPullChunkFrames) * 2, 0.0f);
    applyOptions(options);
    return true;
}

bool AudioEngine::open(std::unique_ptr<AudioOutput> output, const AudioOptions& options) {
    if (m_open) {
        logAssert("AudioEngine::open()", "already open; closing it first");
        close();
    }
    // Commands posted while closed (a music volume, say) stay queued for the first buffer.
    m_open = true;
    m_estimator.reset();
    m_margin.reset();
    // Until the first callback has reported, liveMarginFrames() then answers with the starting
    // margin.
    m_ownClock.store(false, std::memory_order_relaxed);
    m_music.startDecoderThread();
    bool started = false;
    if (output) {
        // Stored in the member before start(), because the callbacks that start() sets going read
        // m_output in measureCallback().
        m_output = std::move(output);
        started = m_output->start(&AudioEngine::renderOutput, this);
        if (!started) {
            log("audio: the output (%s) did not start; running without sound",
                m_output->describe().c_str());
            m_output.reset();
        }
    } else {
        log("audio: no output was given; running without sound");
    }
    // Covers both a missing output and one that failed to start; `started` stays false, so the
    // caller still learns of it.
    if (!m_output) {
        m_output = std::make_unique<SilentOutput>(kSampleRate, options.bufferFrames);
        m_output->start(&AudioEngine::renderOutput, this);
    }
    applyOptions(options);
    return started;
}

// A margin of 0 or more from the options wins, 0 included. Otherwise headless gets the fixed 96
// frames, and a device gets -1, which makes liveMarginFrames() choose between measured and
// starting margin.
void AudioEngine::applyOptions(const AudioOptions& options) {
    m_fixedMarginFrames = options.liveMarginFrames >= 0 ? options.liveMarginFrames
                          : m_headless                  ? kLiveMarginFrames
                                                        : -1;
    if (options.capturePath.empty()) return;
    if (m_headless) {
        m_capture.open(options.capturePath, kSampleRate, 2);
    } else {
        log("audio: a capture file is only written headless; \"%s\" is not written",
            options.capturePath.c_str());
    }
}

int AudioEngine::bufferFrames() const {
    if (m_headless) return m_headlessBufferFrames;
    return m_output ? m_output->bufferFrames() : 0;
}

std::string AudioEngine::outputName() const {
    if (m_headless) return "headless";
    return m_output ? m_output->describe() : "none";
}

// The order matters: the output is stopped before the mixer and estimator are reset, since its
// callback uses both. Calling this while closed does nothing.
void AudioEngine::close() {
    if (!m_open) return;
    m_music.shutdown();
    if (m_output) m_output->stop();  // no render runs after this
    m_output.reset();
    // Read before the mixer is reset, so that effects started up to the stop reach the log. The
    // log is not cleared here and can still be taken afterwards.
    drainStarts();
    m_mixer.reset();
    m_estimator.reset();
    m_capture.close();
    m_pullClock = nullptr;
    m_headless = false;
    m_open = false;
}

void AudioEngine::setPathResolver(std::function<std::string(const std::string&)> resolver) {
    m_sounds.setPathResolver(std::move(resolver));
}

bool AudioEngine::preloadEffect(const std::string& name) {
    return m_sounds.find(name, true) != nullptr;
}

void AudioEngine::prefetchEffects(const std::vector<std::string>& names) {
    m_sounds.prefetch(names);
}

// A NaN or an infinity becomes 0, so it silences later effects instead of playing them at full
// volume; 1.5 becomes 1.
void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f);
}

int AudioEngine::liveMarginFrames() const {
    // Headless ends here, as applyOptions() has set a margin of 0 or more.
    if (m_fixedMarginFrames >= 0) return m_fixedMarginFrames;
    // The estimator's line is fitted through the callbacks themselves: a sound server that asks
    // for buffers in bursts now and then moves a margin measured around it, and every hit's
    // delay with it. There the margin stays the starting one (the largest the measured one
    // may reach), so the delay is the same for every hit.
    return m_ownClock.load(std::memory_order_relaxed) ? m_margin.marginFrames() : kLiveMarginFrames;
}

// With a buffer of 512 frames and a margin of 96, a hit sounds 608 frames after the call, about
// 12.7 ms.
int64_t AudioEngine::liveLatencyFrames() const {
    return bufferFrames() + liveMarginFrames();
}

// The output's own clock comes first and the estimator steps in when it gives no position. False
// means neither can place the moment, and `sample` is then not to be used.
bool AudioEngine::mappedSample(double seconds, double& sample) const {
    if (m_output && m_output->mixPositionAt(seconds, sample)) return true;
    return m_estimator.sampleAt(seconds, sample);
}

int64_t AudioEngine::mixPosition() const {
    if (m_headless) {
        if (!m_pullClock) return m_mixer.sampleClock();
        // Follows the clock, not the mixer, so between pulls this can run ahead of sampleClock().
        return std::llround((m_pullClock->nowSeconds() - m_pullOrigin) * kSampleRate);
    }
    if (!m_output) return m_mixer.sampleClock();
    double sample = 0.0;
    // Without a mapping, the start of the next buffer is the best position known.
    if (!mappedSample(monotonicSeconds(), sample)) return m_mixer.sampleClock();
    return static_cast<int64_t>(std::floor(sample));
}

// Can be negative just after opening: at mix position 0 with 256 frames queued, the sample heard
// is -256.
int64_t AudioEngine::heardSample() const {
    if (m_headless) return mixPosition() - m_headlessQueuedFrames;
    return mixPosition() - (m_output ? m_output->queuedFrames() : 0);
}

int64_t AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                                float gain) {
    EffectOptions options;
    options.loop = loop;
    options.pitch = pitch;
    options.pan = pan;
    options.gain = gain;
    return playEffect(name, options);
}

int64_t AudioEngine::playEffect(const std::string& name, const EffectOptions& options) {
    EffectOptions live = options;
    live.group = 0;
    // Loaded first: a decode must not stand between the moment mapped and the post.
    if (!m_sounds.find(name, false)) return kNotPlayed;
    const int64_t mapped = mixPosition();
    // Passing the mapped moment marks this as a live hit, so play() measures how long the hand-off
    // took.
    return play(name, mapped + liveLatencyFrames(), live, &mapped);
}

// On failure `prepared` is left untouched. Loop and group are not carried over, and a bad pitch
// becomes 1 without a log line.
bool AudioEngine::prepareEffect(const std::string& name, const EffectOptions& options,
                                PreparedEffect& prepared) {
    std::shared_ptr<const Sound> sound = m_sounds.find(name, false);
    if (!sound) return false;
    const float pitch = options.pitch;
    prepared.sound = std::move(sound);
    prepared.tag = m_sounds.tagOf(name);
    prepared.gain = std::max(0.0f, finiteOr(options.gain, 0.0f));
    prepared.pan = std::clamp(finiteOr(options.pan, 0.0f), -1.0f, 1.0f);
    prepared.pitch = pitch > 0.0f && std::isfinite(pitch) ? std::min(pitch, 16.0f) : 1.0f;
    prepared.chokeGroup = options.chokeGroup;
    prepared.chokes = options.chokes;
    return true;
}

int64_t AudioEngine::playPreparedInCallback(const PreparedEffect& effect, float gain,
                                            int frameOffset) {
    MixerCommand command;
    command.type = MixerCommand::Type::PlayEffect;
    command.sound = effect.sound;
    // The mixer's clock still stands at the first frame of the buffer about to be mixed: at 96000
    // an offset of 100 starts on 96100, and a negative offset counts as 0.
    command.startSampleTime = m_mixer.sampleClock() + std::max(frameOffset, 0);
    command.tag = effect.tag;
    command.gain = effect.gain * std::max(0.0f, finiteOr(gain, 0.0f));
    command.pan = effect.pan;
    command.pitch = effect.pitch;
    command.chokeGroup = effect.chokeGroup;
    command.chokes = effect.chokes;
    const int64_t sample = command.startSampleTime;
    const bool taken = m_mixer.playFromAudioThread(command);
    // The copy the command holds is not the last: `effect` keeps the sound alive.
    command.sound.reset();
    return taken ? sample : kNotPlayed;
}

int64_t AudioEngine::playEffectAt(const std::string& name, int64_t sampleTime,
                                  const EffectOptions& options) {
    return play(name, std::max<int64_t>(sampleTime, 0), options);
}

int64_t AudioEngine::play(const std::string& name, int64_t sampleTime, const EffectOptions& options,
                          const int64_t* mappedAt) {
    // For scheduled plays this is where a sound not yet loaded gets loaded, so the call can take
    // as long as a decode.
    std::shared_ptr<const Sound> sound = m_sounds.find(name, false);
    if (!sound) return kNotPlayed;
    if (!m_open) {
        logAssert("AudioEngine::playEffect()", "the audio engine is not open (\"%s\")",
                  name.c_str());
        return kNotPlayed;
    }
    float pitch = options.pitch;
    // Written as a negated comparison so that NaN is caught along with zero and negative rates.
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) {
        logAssert("AudioEngine::playEffect()", "pitch %f is not a positive rate; using 1",
                  static_cast<double>(pitch));
        pitch = 1.0f;
    }
    MixerCommand command;
    command.type = MixerCommand::Type::PlayEffect;
    command.sound = std::move(sound);
    command.startSampleTime = sampleTime;
    command.group = options.group;
    command.voiceId = m_nextVoiceId;
    command.tag = m_sounds.tagOf(name);
    // The volume is multiplied in here, once, which is why a later setEffectsVolume() does not
    // touch this voice.
    command.gain = m_effectsVolume * std::max(0.0f, finiteOr(options.gain, 0.0f));
    command.pan = std::clamp(finiteOr(options.pan, 0.0f), -1.0f, 1.0f);
    command.pitch = std::min(pitch, 16.0f);
    command.loop = options.loop;
    command.chokeGroup = options.chokeGroup;
    command.chokes = options.chokes;
    // A refused command leaves the voice id unused, so the next play takes it.
    if (!m_mixer.post(command)) return kNotPlayed;
    // If the hit was mapped at sample 48000 and the position is now 48012, the hand-off took 12
    // frames.
    if (mappedAt && !m_headless) {
        // How long the hand-off took, by the same mapping: the margin must cover it too.
        m_margin.observeHandoff(static_cast<double>(mixPosition() - *mappedAt));
    }
    drainStarts();  // keeps the start log current while nobody pulls
    // Wraps to 1, skipping 0.
    m_nextVoiceId = m_nextVoiceId == UINT32_MAX ? 1 : m_nextVoiceId + 1;
    // A start that has passed is reported as the mixer's next sample: asked for 1000 with the
    // clock at 4096, this returns 4096.
    return std::max(sampleTime, m_mixer.sampleClock());
}

uint32_t AudioEngine::newGroup() {
    const uint32_t group = m_nextGroup;
    m_nextGroup = m_nextGroup == UINT32_MAX ? 1 : m_nextGroup + 1;
    return group;
}

void AudioEngine::cancelGroup(uint32_t group) {
    // 0 marks plays that belong to no group, so there is nothing to cancel.
    if (group == 0) return;
    MixerCommand command;
    command.type = MixerCommand::Type::CancelGroup;
    command.group = group;
    // The heard sample lies behind the mixed one, so voices already mixed but still waiting in the
    // device count as started after it.
    command.fromSample = heardSample();
    if (!m_mixer.post(command)) log("audio: group cancel dropped, the command queue is full");
}

void AudioEngine::stopAllEffects() {
    MixerCommand command;
    command.type = MixerCommand::Type::StopAllEffects;
    m_mixer.post(command);
}

// Static, because an output takes a plain function and a user pointer. Headless pulls call it too,
// so the tap works the same in both modes.
void AudioEngine::renderOutput(void* self, float* out, int frameCount) {
    auto* engine = static_cast<AudioEngine*>(self);
    // Decaying sounds must never reach the slow arithmetic of denormal numbers.
    DenormalGuard flushDenormals;
    // Read before rendering, which moves the clock on; the tap needs the sample of the buffer's
    // first frame.
    const int64_t first = engine->m_mixer.sampleClock();
    if (!engine->m_headless) engine->measureCallback(first, frameCount);
    engine->m_mixer.render(out, frameCount);
    if (engine->m_tap) engine->m_tap(engine->m_tapUser, out, frameCount, first);
}

// The lead is how far the mapped position stands past the buffer's first sample. A hit made right
// after this callback can only enter the next buffer, one buffer length on. It is placed at the
// first sample plus lead, buffer and margin, so a lead of -20 needs a margin of at least 20
// frames.
void AudioEngine::measureCallback(int64_t firstSample, int frameCount) {
    const double now = monotonicSeconds();
    double mapped = 0.0;
    // Infinity stands for no measurement, so the first real value wins in std::min below.
    double lead = std::numeric_limits<double>::infinity();
    const bool ownClock = m_output && m_output->mixPositionAt(now, mapped);
    if (ownClock) lead = mapped - static_cast<double>(firstSample);
    // The line as hits saw it before this buffer, and as it runs on after it. Fed with an own
    // clock too: it places hits while that clock is gone (a server that went away).
    if (!ownClock && m_estimator.sampleAt(now, mapped)) {
        lead = mapped - static_cast<double>(firstSample);
    }
    m_estimator.onBuffer(firstSample, frameCount, now);
    if (!ownClock && m_estimator.sampleAt(now, mapped)) {
        // The smaller lead is the harder case, and hits may be placed by the line from before or
        // after this buffer.
        lead = std::min(lead, mapped - static_cast<double>(firstSample));
    }
    // Relaxed order is enough, as the flag is read by itself and announces no other data.
    m_ownClock.store(ownClock, std::memory_order_relaxed);
    m_margin.observeCallback(lead, frameCount);
}

void AudioEngine::mixPulled(int frameCount) {
    int done = 0;
    while (done < frameCount) {
        const int chunk = std::min(frameCount - done, kPullChunkFrames);
        // Decoding here, not on a thread, makes every headless run give the same samples.
        m_music.decodeAhead();
        renderOutput(this, m_pullBuffer.data(), chunk);
        m_capture.append(m_pullBuffer.data(), chunk);
        done += chunk;
    }
    m_mixer.collectRetired();
    drainStarts();
}

void AudioEngine::pull() {
    if (!m_open || !m_headless || !m_pullClock) {
        logAssert("AudioEngine::pull()", "only an open headless engine with a clock is pulled");
        return;
    }
    // Counted from the origin and not added up frame by frame, so rounding does not build up: at
    // 144 pulls a second the targets are 333, 667 and 1000.
    const int64_t target = std::llround((m_pullClock->nowSeconds() - m_pullOrigin) * kSampleRate);
    // Zero or negative when the clock has not moved on or pull(int) has already mixed past it;
    // nothing is rendered then.
    int64_t remaining = target - m_mixer.sampleClock();
    while (remaining > 0) {
        // Keeps the count within an int after a long gap; 1 << 20 frames are about 21.8 seconds.
        const int chunk = static_cast<int>(std::min<int64_t>(remaining, 1 << 20));
        mixPulled(chunk);
        remaining -= chunk;
    }
}

void AudioEngine::pull(int frameCount) {
    if (!m_open || !m_headless) {
        logAssert("AudioEngine::pull()", "only an open headless engine is pulled");
        return;
    }
    if (frameCount > 0) mixPulled(frameCount);
}

std::vector<StartedVoice> AudioEngine::takeStartLog() {
    // Collects what was mixed since the last drain, so the result is current even if no play or
    // pull came in between.
    drainStarts();
    std::vector<StartedVoice> taken(std::make_move_iterator(m_startLog.begin()),
                                    std::make_move_iterator(m_startLog.end()));
    // Moving the entries out leaves emptied ones behind, which must go.
    m_startLog.clear();
    return taken;
}

void AudioEngine::drainStarts() {
    VoiceStart start;
    while (m_mixer.popStart(start)) {
        // When full, the oldest entry makes room and is counted, so the log holds the latest 4096
        // starts.
        if (m_startLog.size() == kStartLogCapacity) {
            m_startLog.pop_front();
            ++m_startLogDropped;
        }
        // The mixer reports only a tag; the name is looked up here, away from the audio callback.
        m_startLog.push_back({m_sounds.nameOf(start.tag), start.gain, start.sampleTime});
    }
}

void AudioEngine::setOutputTap(OutputTap tap, void* user) {
    // The callback reads both members without a lock, so they may change only while no output
    // runs. They are kept across close() and the next open().
    if (m_open) {
        logAssert("AudioEngine::setOutputTap()", "only while closed");
        return;
    }
    m_tap = tap;
    m_tapUser = user;
}

}  // namespace engine
