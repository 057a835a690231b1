#include "desktop/MusicPlayer.h"

#include <filesystem>
#include <system_error>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"

namespace desktop {

namespace {

engine::MusicStream* engineStream() {
    engine::AudioEngine* audio = engine::context().audio;
    return audio != nullptr ? &audio->music() : nullptr;
}

}  // namespace

engine::MusicStream* MusicPlayer::heldStream() const {
    engine::MusicStream* stream = engineStream();
    if (stream == nullptr || m_location.empty() || stream->path() != m_location) return nullptr;
    return stream;
}

void MusicPlayer::initWithLocation(const std::string& location) {
    m_location.clear();
    engine::MusicStream* stream = engineStream();
    if (stream == nullptr) return;
    stream->stop();
    std::error_code error;
    // Opening a pipe or a device would block the main thread, and a folder holds no song.
    if (location.empty() || !std::filesystem::is_regular_file(location, error)) {
        engine::log("music: \"%s\" is not a song file", location.c_str());
        return;
    }
    if (stream->load(location)) m_location = location;
}

void MusicPlayer::play() {
    playAt(0.0);
}

void MusicPlayer::playAt(double positionSeconds) {
    if (engine::MusicStream* stream = heldStream()) stream->play(positionSeconds);
}

void MusicPlayer::stop() {
    if (engine::MusicStream* stream = engineStream()) stream->stop();
}

void MusicPlayer::setVolume(float volume) {
    if (engine::MusicStream* stream = engineStream()) stream->setVolume(volume);
}

bool MusicPlayer::isPlaying() const {
    const engine::MusicStream* stream = heldStream();
    return stream != nullptr && stream->isPlaying();
}

double MusicPlayer::lengthSeconds() const {
    const engine::MusicStream* stream = heldStream();
    return stream != nullptr ? stream->lengthSeconds() : 0.0;
}

double MusicPlayer::positionSeconds() const {
    const engine::MusicStream* stream = heldStream();
    return stream != nullptr ? stream->positionSeconds() : 0.0;
}

}  // namespace desktop
