/*
 * Runs music playback from the controlling side: each start opens a new decoder, fills its ring,
 * posts its feed to the mixer and hands the decoder to a background thread that keeps the ring
 * topped up. A current playback and one waiting for its sample can exist together, and the state
 * queries first promote the waiting one if it is already heard. Positions come from the feed's
 * atomic counters. m_mutex guards the list of active decoders and its generation, while decoding
 * itself runs outside the lock.
 */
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
// Far shorter than the ring: 10 ms uses up 480 frames of 16384 at 48 kHz.
constexpr auto kRefillInterval = std::chrono::milliseconds(10);
}  // namespace

MusicStream::MusicStream(Mixer& mixer) : m_mixer(mixer) {}

MusicStream::~MusicStream() {
    shutdown();
}

void MusicStream::setHeardSample(std::function<int64_t()> heardSample) {
    m_heardSample = std::move(heardSample);
}

bool MusicStream::load(const std::string& path) {
    stop();
    m_path.clear();
    m_lengthSeconds = 0.0;
    // Cleared after stop(), which has just stored the old file's position there.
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

std::shared_ptr<MusicDecoder> MusicStream::openAt(double fromSeconds, double& startSeconds) {
    // NaN and infinity become 0 before the clamp, which could not bound a NaN.
    const double from =
        std::clamp(std::isfinite(fromSeconds) ? fromSeconds : 0.0, 0.0, m_lengthSeconds);
    const auto startFrame = static_cast<int64_t>(std::llround(from * m_fileRate));
    std::string error;
    std::shared_ptr<MusicDecoder> decoder =
        MusicDecoder::open(m_path, startFrame, m_mixer.sampleRate(), kRingFrames, error);
    if (!decoder) {
        log("audio: cannot play music \"%s\": %s", m_path.c_str(), error.c_str());
        return nullptr;
    }
    // Fill the ring before the mixer sees it, so playback starts with its first buffer.
    decoder->fill();
    // Taken from the rounded frame, not the request, so positions match what is decoded: at 44100
    // Hz, 1.00001 s rounds to frame 44100 and reports 1.0 s.
    startSeconds = static_cast<double>(startFrame) / m_fileRate;
    return decoder;
}

void MusicStream::play(double fromSeconds) {
    if (m_path.empty()) return;
    double startSeconds = 0.0;
    std::shared_ptr<MusicDecoder> decoder = openAt(fromSeconds, startSeconds);
    if (!decoder) return;
    MixerCommand command;
    command.type = MixerCommand::Type::StartMusic;
    command.music = decoder->feed();
    // Posted before any member changes, so a full queue leaves the old playback and its decoders
    // as they were.
    if (!m_mixer.post(command)) {
        log("audio: music start dropped, the command queue is full");
        return;
    }
    // The mixer fades the old playback out from what its ring still holds.
    m_current = Playback{decoder->feed(), decoder, startSeconds};
    m_pending = Playback{};
    setActiveDecoders({std::move(decoder)});
}

bool MusicStream::playAt(int64_t sampleTime, double fromSeconds) {
    if (m_path.empty()) return false;
    double startSeconds = 0.0;
    std::shared_ptr<MusicDecoder> decoder = openAt(fromSeconds, startSeconds);
    if (!decoder) return false;
    MixerCommand command;
    command.type = MixerCommand::Type::StartMusic;
    command.music = decoder->feed();
    // Clamped to 0 because -1 is kAsSoonAsPossible, not a sample of the clock.
    command.startSampleTime = std::max<int64_t>(sampleTime, 0);
    if (!m_mixer.post(command)) {
        log("audio: music start dropped, the command queue is full");
        return false;
    }
    // An earlier waiting playback that is already heard must become the current one before
    // m_pending is overwritten, or its position and decoder would be lost.
    promotePending();
    m_pending = Playback{decoder->feed(), decoder, startSeconds};
    std::vector<std::shared_ptr<MusicDecoder>> decoders;
    // The order matters: dropReplaced() takes the second entry as the waiting playback and the
    // first as the one it replaces.
    if (m_current.decoder) decoders.push_back(m_current.decoder);
    decoders.push_back(std::move(decoder));
    setActiveDecoders(std::move(decoders));
    return true;
}

void MusicStream::stop() {
    if (!m_current.feed && !m_pending.feed) return;
    // Read before the playbacks are cleared, since the position is worked out from their feeds.
    m_stoppedSeconds = positionSeconds();
    m_current = Playback{};
    m_pending = Playback{};
    setActiveDecoders({});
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

// A waiting start becomes the current playback once its first sample is heard.
void MusicStream::promotePending() const {
    if (!m_pending.feed) return;
    const int64_t start = m_pending.feed->startSample.load(std::memory_order_acquire);
    if (start < 0) return;
    // The heard sample can trail the mixer's clock. With a start at 48000 and 47000 heard, the old
    // playback stays current although the mixer may have begun the new one.
    const int64_t heard = m_heardSample ? m_heardSample() : m_mixer.sampleClock();
    if (heard < start) return;
    m_current = std::move(m_pending);
    m_pending = Playback{};
}

bool MusicStream::isPlaying() const {
    promotePending();
    if (m_pending.feed) return true;
    return m_current.feed && !m_current.feed->ended.load(std::memory_order_acquire);
}

// Also false when nothing was started or after stop(), because there is no current feed then.
bool MusicStream::ended() const {
    promotePending();
    return !m_pending.feed && m_current.feed &&
           m_current.feed->ended.load(std::memory_order_acquire);
}

double MusicStream::positionSeconds() const {
    promotePending();
    if (!m_current.feed) return m_pending.feed ? m_pending.startSeconds : m_stoppedSeconds;
    const MusicFeed& feed = *m_current.feed;
    const int64_t start = feed.startSample.load(std::memory_order_acquire);
    if (start < 0) return m_current.startSeconds;
    // Read the end flag before the count, so a count taken after the end is the whole count.
    const bool ended = feed.ended.load(std::memory_order_acquire);
    const int64_t played = feed.framesPlayed.load(std::memory_order_acquire);
    const int64_t heard = m_heardSample ? m_heardSample() : m_mixer.sampleClock();
    const int64_t underrun = feed.underrunFrames.load(std::memory_order_relaxed);
    // Frames the ring could not give took up clock time but no music, so they are subtracted:
    // start 1000, heard 49000 and underrun 480 give 47520 frames, or 0.99 s at 48 kHz. The clamp
    // keeps the result at 0 before the start is heard and at most at what was played.
    const int64_t heardFrames = std::clamp<int64_t>(heard - start - underrun, 0, played);
    if (ended && heardFrames == played) return m_lengthSeconds;
    return std::min(m_lengthSeconds, m_current.startSeconds +
                                         static_cast<double>(heardFrames) / m_mixer.sampleRate());
}

void MusicStream::setActiveDecoders(std::vector<std::shared_ptr<MusicDecoder>> decoders) {
    std::vector<std::shared_ptr<MusicDecoder>> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_active, std::move(decoders));
        // decoderLoop() compares this count before it sleeps, so a change made while it was
        // decoding, when the notify reaches no waiter, is still noticed.
        ++m_generation;
    }
    m_wake.notify_one();
    // `previous` closes its files here, outside the lock, unless the decoder thread still uses
    // them.
}

// Once the mixer has started the waiting playback, the one before it needs no more decoding.
void MusicStream::dropReplaced(std::vector<std::shared_ptr<MusicDecoder>>& decoders) {
    // This goes by the mixer's start, not by what is heard, so m_current may still report the old
    // playback after its decoder has left the list.
    if (decoders.size() == 2 &&
        decoders[1]->feed()->startSample.load(std::memory_order_acquire) >= 0) {
        decoders.erase(decoders.begin());
    }
}

void MusicStream::startDecoderThread() {
    if (m_thread.joinable()) return;
    // Needs no lock, as the thread that reads it does not exist yet.
    m_quit = false;
    m_thread = std::thread([this] { decoderLoop(); });
}

void MusicStream::shutdown() {
    stop();
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that it cannot slip in between the loop's check of its condition
        // and its wait, which would leave join() hanging.
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    m_quit = false;
}

// Does one refill pass on the calling thread, for use without the decoder thread: a decoder may be
// filled by one thread at a time.
void MusicStream::decodeAhead() {
    std::vector<std::shared_ptr<MusicDecoder>> decoders;
    {
        std::lock_guard lock(m_mutex);
        dropReplaced(m_active);
        decoders = m_active;
    }
    for (const auto& decoder : decoders) decoder->fill();
}

void MusicStream::decoderLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        dropReplaced(m_active);
        // The copied references keep the decoders alive while the lock is released, even if
        // setActiveDecoders() replaces the list.
        std::vector<std::shared_ptr<MusicDecoder>> decoders = m_active;
        const uint64_t generation = m_generation;
        lock.unlock();
        bool finished = true;
        // fill() stands first in the condition so that a decoder still gets its turn after another
        // has reported an unfinished ring.
        for (const auto& decoder : decoders) finished = decoder->fill() && finished;
        lock.lock();
        // The audio thread cannot wake anyone, so a partly filled ring is topped up on a timer;
        // a new playback or shutdown wakes the thread at once.
        const auto changed = [&] { return m_quit || m_generation != generation; };
        // Sleeping without a timer is right only when no ring needs more frames and no start is
        // waiting. With two decoders the loop must keep checking startSample to drop the replaced
        // one.
        if (finished && decoders.size() < 2) {
            m_wake.wait(lock, changed);
        } else {
            m_wake.wait_for(lock, kRefillInterval, changed);
        }
        lock.unlock();
        decoders.clear();  // replaced decoders close their files outside the lock
        lock.lock();
    }
}

}  // namespace engine
