/*
 * Plays one song through the music stream that belongs to the audio engine. initWithLocation loads
 * a file and records its location and path; the play and query methods then go through heldStream,
 * which gives the stream only while it still has that path loaded. stop and setVolume use
 * engineStream instead and so work with no song held.
 */
#include "desktop/MusicPlayer.h"

#include <filesystem>
#include <system_error>

#include "desktop/SongLocation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace desktop {

engine::MusicStream* MusicPlayer::engineStream() const {
    return m_audio != nullptr ? &m_audio->music() : nullptr;
}

// Comparing paths notices when the stream has since been loaded with another file; this player
// then acts as if it held nothing.
engine::MusicStream* MusicPlayer::heldStream() const {
    engine::MusicStream* stream = engineStream();
    if (stream == nullptr || m_location.empty() || stream->path() != m_path) return nullptr;
    return stream;
}

void MusicPlayer::initWithLocation(const std::string& location) {
    // Cleared first, so that each early return below, and a failed load, leaves no song held.
    m_location.clear();
    m_path.clear();
    engine::MusicStream* stream = engineStream();
    if (stream == nullptr) return;
    stream->stop();
    // A location is outside input (it may come from a recording file): only a regular file is
    // opened, since a pipe or a device would block the main thread and a folder holds no song.
    const std::string path = songPathForLocation(location);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        engine::log("music: \"%s\" is not a song file", location.c_str());
        return;
    }
    if (stream->load(path)) {
        // Set only after a successful load. The path is kept beside the location because the
        // location may be a URI, which would not match the stream's path.
        m_location = location;
        m_path = path;
    }
}

void MusicPlayer::play() {
    playAt(0.0);
}

void MusicPlayer::playAt(double positionSeconds) {
    if (engine::MusicStream* stream = heldStream()) stream->play(positionSeconds);
}

void MusicPlayer::playAtOnSample(double positionSeconds, int64_t sample) {
    // The stream takes the clock sample first and the song position second, the reverse of this
    // method's order.
    if (engine::MusicStream* stream = heldStream()) stream->playAt(sample, positionSeconds);
}

// Stops the stream whatever it has loaded, even a file this player does not hold.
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
