#include "engine/audio/MusicStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioFile.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicDecoder.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int kRingFrames = 16384;  // about 340 ms at 48 kHz
constexpr auto kRefillInterval = std::chrono::milliseconds(10);
}  // namespace

MusicStream::MusicStream(Mixer& mixer) : m_mixer(mixer) {}

MusicStream::~MusicStream() {
    shutdown();
}

bool MusicStream::load(const std::string& path) {
    stop();
    m_path.clear();
    m_lengthSeconds = 0.0;
    m_stoppedSeconds = 0.0;
    AudioFile file;
    if (!file.open(path)) {
        log("audio: cannot load music \"%s\": %s", path.c_str(), file.error().c_str());
        return false;
    }
    m_path = path;
    m_fileRate = file.sampleRate();
    m_lengthSeconds = static_cast<double>(file.frameCount()) / m_fileRate;
    return true;
}

void MusicStream::play(double fromSeconds) {
    if (m_path.empty()) return;
    stop();
    const double from =
        std::clamp(std::isfinite(fromSeconds) ? fromSeconds : 0.0, 0.0, m_lengthSeconds);
    const auto startFrame = static_cast<int64_t>(std::llround(from * m_fileRate));
    std::string error;
    std::shared_ptr<MusicDecoder> decoder =
        MusicDecoder::open(m_path, startFrame, m_mixer.sampleRate(), kRingFrames, error);
    if (!decoder) {
        log("audio: cannot play music \"%s\": %s", m_path.c_str(), error.c_str());
        return;
    }
    // Fill the ring before the mixer sees it, so playback starts with the next buffer.
    decoder->fill();
    MixerCommand command;
    command.type = MixerCommand::Type::StartMusic;
    command.music = decoder->feed();
    if (!m_mixer.post(command)) {
        log("audio: music start dropped, the command queue is full");
        return;
    }
    m_feed = decoder->feed();
    m_startSeconds = static_cast<double>(startFrame) / m_fileRate;
    setActiveDecoder(std::move(decoder));
}

void MusicStream::stop() {
    if (!m_feed) return;
    m_stoppedSeconds = positionSeconds();
    m_feed.reset();
    setActiveDecoder(nullptr);
    MixerCommand command;
    command.type = MixerCommand::Type::StopMusic;
    m_mixer.post(command);
}

void MusicStream::setVolume(float volume) {
    m_volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    MixerCommand command;
    command.type = MixerCommand::Type::SetMusicVolume;
    command.volume = m_volume;
    m_mixer.post(command);
}

bool MusicStream::isPlaying() const {
    return m_feed && !m_feed->ended.load(std::memory_order_acquire);
}

bool MusicStream::ended() const {
    return m_feed && m_feed->ended.load(std::memory_order_acquire);
}

double MusicStream::positionSeconds() const {
    if (!m_feed) return m_stoppedSeconds;
    if (m_feed->ended.load(std::memory_order_acquire)) return m_lengthSeconds;
    const double played =
        static_cast<double>(m_feed->framesPlayed.load(std::memory_order_acquire)) /
        m_mixer.sampleRate();
    return std::min(m_lengthSeconds, m_startSeconds + played);
}

void MusicStream::setActiveDecoder(std::shared_ptr<MusicDecoder> decoder) {
    std::shared_ptr<MusicDecoder> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_active, std::move(decoder));
    }
    m_wake.notify_one();
    // `previous` closes its file here, outside the lock, unless the decoder thread still uses it.
}

void MusicStream::startDecoderThread() {
    if (m_thread.joinable()) return;
    m_quit = false;
    m_thread = std::thread([this] { decoderLoop(); });
}

void MusicStream::shutdown() {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    m_quit = false;
}

void MusicStream::decodeAhead() {
    std::shared_ptr<MusicDecoder> decoder;
    {
        std::lock_guard lock(m_mutex);
        decoder = m_active;
    }
    if (decoder) decoder->fill();
}

void MusicStream::decoderLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        std::shared_ptr<MusicDecoder> decoder = m_active;
        lock.unlock();
        const bool finished = !decoder || decoder->fill();
        lock.lock();
        // The audio thread cannot wake anyone, so a partly filled ring is topped up on a timer;
        // a new playback or shutdown wakes the thread at once.
        const auto changed = [&] { return m_quit || m_active != decoder; };
        if (finished) {
            m_wake.wait(lock, changed);
        } else {
            m_wake.wait_for(lock, kRefillInterval, changed);
        }
        lock.unlock();
        decoder.reset();  // a replaced decoder closes its file outside the lock
        lock.lock();
    }
}

}  // namespace engine
