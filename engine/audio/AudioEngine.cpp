#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/audio/SilentOutput.h"
#include "engine/audio/SoundLoader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int kMinBufferFrames = 32;
constexpr int kMaxBufferFrames = 4096;
constexpr int kPullChunkFrames = 1024;

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
}  // namespace

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() {
    close();
}

bool AudioEngine::open(const AudioOptions& options) {
    if (m_open) {
        logAssert("AudioEngine::open()", "already open; closing it first");
        close();
    }
    m_bufferFrames = std::clamp(options.bufferFrames, kMinBufferFrames, kMaxBufferFrames);
    if (m_bufferFrames != options.bufferFrames) {
        log("audio: buffer of %d frames is out of range (%d to %d); using %d", options.bufferFrames,
            kMinBufferFrames, kMaxBufferFrames, m_bufferFrames);
    }
    // Commands posted while closed (a music volume, say) stay queued for the first buffer.
    m_headless = options.headless;
    m_open = true;
    if (m_headless) {
        m_pullBuffer.assign(static_cast<std::size_t>(kPullChunkFrames) * 2, 0.0f);
        if (!options.capturePath.empty()) m_capture.open(options.capturePath, kSampleRate, 2);
        return true;
    }
    if (!options.capturePath.empty()) {
        log("audio: a capture file is only written headless; \"%s\" is not written",
            options.capturePath.c_str());
    }
    m_music.startDecoderThread();
    std::string error;
    m_output =
        SdlAudioOutput::open(kSampleRate, m_bufferFrames, &AudioEngine::renderOutput, this, error);
    if (m_output) return true;
    log("audio: cannot open the sound device (%s); running without sound", error.c_str());
    m_output = std::make_unique<SilentOutput>(kSampleRate, m_bufferFrames,
                                              &AudioEngine::renderOutput, this);
    return false;
}

void AudioEngine::close() {
    if (!m_open) return;
    m_music.shutdown();
    m_output.reset();  // no render runs after this
    drainStarts();
    m_mixer.reset();
    m_capture.close();
    m_open = false;
    m_headless = false;
}

void AudioEngine::setPathResolver(std::function<std::string(const std::string&)> resolver) {
    m_resolvePath = std::move(resolver);
}

std::shared_ptr<const Sound> AudioEngine::findOrLoad(const std::string& name, bool retryFailed) {
    auto found = m_effects.find(name);
    if (found != m_effects.end() && (found->second.sound || !retryFailed)) {
        return found->second.sound;
    }
    const std::string path = m_resolvePath ? m_resolvePath(name) : name;
    std::shared_ptr<const Sound> sound = loadSound(path.empty() ? name : path, kSampleRate);
    if (found == m_effects.end()) {
        const auto tag = static_cast<uint32_t>(m_effectNames.size());
        m_effectNames.push_back(name);
        found = m_effects.emplace(name, Effect{nullptr, tag}).first;
    }
    // A failure is remembered, so a missing sound is logged once rather than at every hit.
    found->second.sound = sound;
    return sound;
}

bool AudioEngine::preloadEffect(const std::string& name) {
    return findOrLoad(name, true) != nullptr;
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f);
}

unsigned AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                                 float gain) {
    return play(name, MixerCommand::kAsSoonAsPossible, loop, pitch, pan, gain);
}

unsigned AudioEngine::playEffectAt(const std::string& name, int64_t sampleTime, bool loop,
                                   float pitch, float pan, float gain) {
    return play(name, std::max<int64_t>(sampleTime, 0), loop, pitch, pan, gain);
}

unsigned AudioEngine::play(const std::string& name, int64_t sampleTime, bool loop, float pitch,
                           float pan, float gain) {
    std::shared_ptr<const Sound> sound = findOrLoad(name, false);
    if (!sound) return 0;
    if (!m_open) {
        logAssert("AudioEngine::playEffect()", "the audio engine is not open (\"%s\")",
                  name.c_str());
        return 0;
    }
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) {
        logAssert("AudioEngine::playEffect()", "pitch %f is not a positive rate; using 1",
                  static_cast<double>(pitch));
        pitch = 1.0f;
    }
    MixerCommand command;
    command.type = MixerCommand::Type::PlayEffect;
    command.sound = std::move(sound);
    command.startSampleTime = sampleTime;
    command.voiceId = m_nextVoiceId;
    command.tag = m_effects[name].tag;
    command.gain = m_effectsVolume * std::max(0.0f, finiteOr(gain, 0.0f));
    command.pan = std::clamp(finiteOr(pan, 0.0f), -1.0f, 1.0f);
    command.pitch = std::min(pitch, 16.0f);
    command.loop = loop;
    if (!m_mixer.post(command)) return 0;
    const unsigned id = m_nextVoiceId;
    m_nextVoiceId = m_nextVoiceId == UINT32_MAX ? 1 : m_nextVoiceId + 1;
    return id;
}

void AudioEngine::stopAllEffects() {
    MixerCommand command;
    command.type = MixerCommand::Type::StopAllEffects;
    m_mixer.post(command);
}

void AudioEngine::renderOutput(void* self, float* out, int frameCount) {
    auto* engine = static_cast<AudioEngine*>(self);
    const int64_t first = engine->m_mixer.sampleClock();
    engine->m_mixer.render(out, frameCount);
    if (engine->m_tap) engine->m_tap(engine->m_tapUser, out, frameCount, first);
}

void AudioEngine::pull(int frameCount) {
    if (!m_open || !m_headless) {
        logAssert("AudioEngine::pull()", "only an open headless engine is pulled");
        return;
    }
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

const std::vector<StartedVoice>& AudioEngine::startLog() const {
    drainStarts();
    return m_startLog;
}

void AudioEngine::drainStarts() const {
    VoiceStart start;
    // popStart is the controlling thread's end of the report queue; this is that thread.
    auto& mixer = const_cast<Mixer&>(m_mixer);
    while (mixer.popStart(start)) {
        m_startLog.push_back({m_effectNames[start.tag], start.gain, start.sampleTime});
    }
}

void AudioEngine::setOutputTap(OutputTap tap, void* user) {
    if (m_open) {
        logAssert("AudioEngine::setOutputTap()", "only while closed");
        return;
    }
    m_tap = tap;
    m_tapUser = user;
}

}  // namespace engine
