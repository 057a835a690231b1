#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/MusicFeed.h"

// The one streaming music voice: a file held ready, played from a position, with its own
// volume. A decoder thread keeps a few hundred milliseconds of it decoded ahead of the audio
// callback. Position and length are in seconds of the file, counted from the device's sample
// clock (what has really played), not from wall time. Main thread only.

namespace engine {

class Mixer;
class MusicDecoder;

class MusicStream {
  public:
    explicit MusicStream(Mixer& mixer);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Stops what plays and holds the file at `path` ready; false (and one log line) if it is
    // missing or cannot be decoded, and then nothing plays and length and position are 0.
    bool load(const std::string& path);
    // Plays the held file from `fromSeconds` (clamped to the file); plays from there again if
    // it is already playing. Does nothing when no file is held.
    void play(double fromSeconds = 0.0);
    // Stops playback (a short fade); the position stays where playback stopped.
    void stop();
    // Sets the music's own volume, 0 to 1, now or for the next play.
    void setVolume(float volume);
    float volume() const { return m_volume; }

    // True from play() until stop() or the last sample has played.
    bool isPlaying() const;
    // True once the last sample of the current playback has played (until the next load,
    // play or stop).
    bool ended() const;
    // Length of the held file; 0 when none is held.
    double lengthSeconds() const { return m_lengthSeconds; }
    // Position in the held file; reaches lengthSeconds() when the end has played.
    double positionSeconds() const;
    // The held file's path; empty when none is held.
    const std::string& path() const { return m_path; }

    // Engine side, called by the audio engine. Starts the decoder thread (a device renders).
    void startDecoderThread();
    // Stops the music and the decoder thread.
    void shutdown();
    // Headless: decodes ahead on the calling thread, so the next render finds its frames.
    void decodeAhead();

  private:
    void setActiveDecoder(std::shared_ptr<MusicDecoder> decoder);
    void decoderLoop();

    Mixer& m_mixer;
    std::string m_path;
    int m_fileRate = 0;
    double m_lengthSeconds = 0.0;
    float m_volume = 1.0f;
    std::shared_ptr<MusicFeed> m_feed;  // the current playback; null when stopped
    double m_startSeconds = 0.0;
    double m_stoppedSeconds = 0.0;

    // Shared with the decoder thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<MusicDecoder> m_active;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace engine
