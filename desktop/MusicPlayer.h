#pragma once

#include <cstdint>
#include <string>

// The desktop host's music player over the music stream of the audio engine it is given:
// one held song, played from its start or from a position, with a volume. Without an audio
// engine nothing is held or plays. Main thread only.

namespace engine {
class AudioEngine;
class MusicStream;
}  // namespace engine

namespace desktop {

class MusicPlayer {
  public:
    // `audio` (may be null: nothing plays) must outlive the player.
    explicit MusicPlayer(engine::AudioEngine* audio) : m_audio(audio) {}

    // Stops what plays and holds the song at `location` (a path, or a file:// URI, see
    // SongLocation.h). A location that is not a regular file, or that cannot be decoded, holds
    // nothing: play does nothing and the times are 0.
    void initWithLocation(const std::string& location);
    // Plays the held song from its start.
    void play();
    // Plays the held song from `positionSeconds`, clamped to the song.
    void playAt(double positionSeconds);
    // The same with the song's first frame on `sample` of the audio engine's clock (at once if
    // that has passed).
    void playAtOnSample(double positionSeconds, int64_t sample);
    // Stops playback; harmless when nothing plays.
    void stop();
    // Sets the volume, clamped to 0..1; it also applies to songs held later.
    void setVolume(float volume);

    // True while the held song plays.
    bool isPlaying() const;
    // Length of the held song in seconds; 0 when none is held.
    double lengthSeconds() const;
    // Position in the held song in seconds; equals the length once the song has played to its
    // end; 0 when none is held.
    double positionSeconds() const;
    // The held song's location as given to initWithLocation; empty when none is held.
    const std::string& location() const { return m_location; }

  private:
    // The engine's stream while it holds this player's song, else null.
    engine::MusicStream* heldStream() const;
    engine::MusicStream* engineStream() const;

    engine::AudioEngine* m_audio;
    std::string m_location;
    std::string m_path;  // the file m_location names
};

}  // namespace desktop
