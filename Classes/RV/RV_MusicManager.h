#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The play-along music operations that the app calls, independent of the platform: each one
// forwards to the platform's music manager with the same arguments and hands its result back
// unchanged. The host plays the songs (the desktop host through the engine's music stream); the
// app only asks. Static operations only, no state.
// Main thread only.

class RV_MusicManager {
  public:
    RV_MusicManager() = delete;

    // The host refreshes its song list; getMusicName and getMusicURL then read it.
    static void resetMusicData();
    // Display names of the songs, in the host's order (UTF-8).
    static std::vector<std::string> getMusicName();
    // One location per song, entry i for name i.
    static std::vector<std::string> getMusicURL();
    // The player holds the song at `location` (zero-terminated), ready to start.
    static void initPlayerWithURL(const char* location);
    // The held song plays from its start.
    static void playMusic();
    // The held song plays from `positionSeconds`.
    static void playMusicAtTime(double positionSeconds);
    // The held song plays from `positionSeconds` with its first frame on `sample` of the sound
    // engine's clock (at once if that has passed): a replay's song in step with its hits.
    static void playMusicAtTimeOnSample(double positionSeconds, int64_t sample);
    // Playback stops; harmless when nothing plays.
    static void stopMusic();
    // The player's volume, 0.0 (silent) to 1.0 (full).
    static void setvolume(float volume);
    // True while a song plays.
    static bool isMusicPlaying();
    // Length of the held song in seconds.
    static double getMusicTimes();
    // Position in the held song in seconds; reaches the length at the song's end.
    static double getMusicCurTimes();
    // The held song's location; handed to initPlayerWithURL later it holds the same song.
    static std::string getCurMusicURL();
};
