/*
 * Hands each music request straight to ANDROID_MusicManager, so callers don't depend on the
 * platform class. Nothing is checked or remembered here, which leaves the order to the caller: a
 * song is given to initPlayerWithURL before it is played.
 */
#include "RV/RV_MusicManager.h"

#include "android/ANDROID_MusicManager.h"

void RV_MusicManager::resetMusicData() {
    ANDROID_MusicManager::resetMusicData();
}

std::vector<std::string> RV_MusicManager::getMusicName() {
    return ANDROID_MusicManager::getMusicName();
}

// Names and locations come from separate calls, so read both after the same resetMusicData; a
// refresh in between could leave index i meaning different songs.
std::vector<std::string> RV_MusicManager::getMusicURL() {
    return ANDROID_MusicManager::getMusicURL();
}

void RV_MusicManager::initPlayerWithURL(const char* location) {
    ANDROID_MusicManager::initPlayerWithURL(location);
}

void RV_MusicManager::playMusic() {
    ANDROID_MusicManager::playMusic();
}

void RV_MusicManager::playMusicAtTime(double positionSeconds) {
    ANDROID_MusicManager::playMusicAtTime(positionSeconds);
}

void RV_MusicManager::playMusicAtTimeOnSample(double positionSeconds, int64_t sample) {
    ANDROID_MusicManager::playMusicAtTimeOnSample(positionSeconds, sample);
}

void RV_MusicManager::stopMusic() {
    ANDROID_MusicManager::stopMusic();
}

void RV_MusicManager::setvolume(float volume) {
    ANDROID_MusicManager::setvolume(volume);
}

bool RV_MusicManager::isMusicPlaying() {
    return ANDROID_MusicManager::isMusicPlaying();
}

double RV_MusicManager::getMusicTimes() {
    return ANDROID_MusicManager::getMusicTimes();
}

double RV_MusicManager::getMusicCurTimes() {
    return ANDROID_MusicManager::getMusicCurTimes();
}

std::string RV_MusicManager::getCurMusicURL() {
    return ANDROID_MusicManager::getCurMusicURL();
}
