#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MusicFeed.h"

// The one streaming music voice: a file held ready, played from a position (now, or from an
// exact sample of the mixer's clock), with its own volume. A decoder thread keeps a few hundred
// milliseconds of it decoded ahead of the audio callback. A start while music plays fades the
// old playback out over 10 ms under the new one. Position and length are in seconds of the
// file; the position is that of the sample being heard (what the mixer has played minus what
// still waits in the device), not the decoder's read position. Main thread only.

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
    // Plays the held file from `fromSeconds` (clamped to the file) in the next buffer; plays
    // from there again if it is already playing. Does nothing when no file is held.
    void play(double fromSeconds = 0.0);
    // Plays the held file from `fromSeconds` with its first frame on `sampleTime` of the
    // mixer's clock (at once if that has passed, counted by Mixer::lateStarts()). Music that
    // plays until then goes on until that sample. Returns false when no file is held or it
    // cannot be opened. A later play, playAt or stop replaces a start that is still waiting.
    bool playAt(int64_t sampleTime, double fromSeconds = 0.0);
    // Stops playback (a short fade) and a start that is still waiting; the position stays
    // where playback stopped.
    void stop();
    // Sets the music's own volume, 0 to 1, now or for the next play.
    void setVolume(float volume);
    float volume() const { return m_volume; }

    // True from play() or playAt() until stop() or the last sample has played.
    bool isPlaying() const;
    // True once the last sample of the current playback has been mixed (until the next load,
    // play or stop).
    bool ended() const;
    // Length of the held file; 0 when none is held.
    double lengthSeconds() const { return m_lengthSeconds; }
    // Position in the held file of the sample being heard; reaches lengthSeconds() when the
    // end has played. Before a scheduled start sounds: the music still heard, or the start's
    // position when none is.
    double positionSeconds() const;
    // The held file's path; empty when none is held.
    const std::string& path() const { return m_path; }

    // Engine side, called by the audio engine. Sets how to read the sample being heard now
    // (by default the mixer's clock).
    void setHeardSample(std::function<int64_t()> heardSample);
    // Starts the decoder thread (a device renders).
    void startDecoderThread();
    // Stops the music and the decoder thread.
    void shutdown();
    // Headless: decodes ahead on the calling thread, so the next render finds its frames.
    void decodeAhead();

  private:
    struct Playback {
        std::shared_ptr<MusicFeed> feed;
        std::shared_ptr<MusicDecoder> decoder;
        double startSeconds = 0.0;
    };
    std::shared_ptr<MusicDecoder> openAt(double fromSeconds, double& startSeconds);
    void promotePending() const;
    void setActiveDecoders(std::vector<std::shared_ptr<MusicDecoder>> decoders);
    static void dropReplaced(std::vector<std::shared_ptr<MusicDecoder>>& decoders);
    void decoderLoop();

    Mixer& m_mixer;
    std::function<int64_t()> m_heardSample;
    std::string m_path;
    int m_fileRate = 0;
    double m_lengthSeconds = 0.0;
    float m_volume = 1.0f;
    mutable Playback m_current;  // what plays; no feed when stopped
    mutable Playback m_pending;  // a start waiting for its sample; no feed when none
    double m_stoppedSeconds = 0.0;

    // Shared with the decoder thread: the decoders to keep filled (the playing one, then a
    // waiting one).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<MusicDecoder>> m_active;
    uint64_t m_generation = 0;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace engine
