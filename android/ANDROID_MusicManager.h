#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host activity's music player, one host call per operation through RV_JniManage; every
// call names the host activity's class. A method the host lacks gives the call helper's
// default. Static operations only, no state. Main thread only.

class ANDROID_MusicManager {
  public:
    ANDROID_MusicManager() = delete;

    // The host refreshes its song list ("resetMusicData").
    static void resetMusicData();
    // Display names of the songs, in the host's order ("getMusicName").
    static std::vector<std::string> getMusicName();
    // One location per song, entry i for name i ("getMusicURL").
    static std::vector<std::string> getMusicURL();
    // The player holds the song at `location` ("initPlayerWithURL"); null passes an empty text.
    static void initPlayerWithURL(const char* location);
    // The held song plays from its start ("playMusic").
    static void playMusic();
    // The held song plays from `positionSeconds` ("playMusicAtTime").
    static void playMusicAtTime(double positionSeconds);
    // The held song plays from `positionSeconds` with its first frame on `sample` of the sound
    // engine's clock, at once if that has passed ("playMusicAtTimeOnSample").
    static void playMusicAtTimeOnSample(double positionSeconds, int64_t sample);
    // Playback stops; harmless when nothing plays ("stopMusic").
    static void stopMusic();
    // The player's volume, 0.0 to 1.0 ("setvolume").
    static void setvolume(float volume);
    // True while a song plays ("isMusicPlaying").
    static bool isMusicPlaying();
    // Length of the held song in seconds ("getMusicTimes").
    static double getMusicTimes();
    // Position in the held song in seconds ("getMusicCurTimes").
    static double getMusicCurTimes();
    // The held song's location ("getCurMusicURL").
    static std::string getCurMusicURL();
};
