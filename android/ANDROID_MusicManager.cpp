/*
 * Forwards music operations to static methods of the host activity, looked up by class path and
 * name, and returns the host's answer as it comes. The helper's suffix gives the call's shape: _P
 * passes arguments of the named types, _R returns one, and no suffix means neither. The names are
 * plain strings, so a host method that is renamed still compiles here and shows up only at run
 * time. No state is kept between calls, so loading a song before playing it is up to the caller.
 */
#include "android/ANDROID_MusicManager.h"

#include "HostActivity.h"
#include "RV/RV_JniManage.h"
#include "engine/base/Log.h"

void ANDROID_MusicManager::resetMusicData() {
    RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "resetMusicData");
}

// Names and locations come from two separate host calls, so a caller pairing them by index should
// fetch both with no resetMusicData() in between.
std::vector<std::string> ANDROID_MusicManager::getMusicName() {
    return RV_JniManage::sharedManage()->getStaticMethodWithStrVector_R(kHostActivityClassPath,
                                                                        "getMusicName");
}

std::vector<std::string> ANDROID_MusicManager::getMusicURL() {
    return RV_JniManage::sharedManage()->getStaticMethodWithStrVector_R(kHostActivityClassPath,
                                                                        "getMusicURL");
}

void ANDROID_MusicManager::initPlayerWithURL(const char* location) {
    // Null is reported first and then replaced, so the host call below still goes ahead instead of
    // being skipped.
    if (location == nullptr) {
        engine::logAssert("ANDROID_MusicManager::initPlayerWithURL()", "null location");
        location = "";
    }
    RV_JniManage::sharedManage()->getStaticMethodWithString_P(kHostActivityClassPath,
                                                              "initPlayerWithURL", location);
}

void ANDROID_MusicManager::playMusic() {
    RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "playMusic");
}

void ANDROID_MusicManager::playMusicAtTime(double positionSeconds) {
    RV_JniManage::sharedManage()->getStaticMethodWithDouble_P(kHostActivityClassPath,
                                                              "playMusicAtTime", positionSeconds);
}

void ANDROID_MusicManager::playMusicAtTimeOnSample(double positionSeconds, int64_t sample) {
    // The sample stays 64 bits wide: at 48000 samples a second, a signed 32-bit count would run
    // out after about 12.4 hours.
    RV_JniManage::sharedManage()->getStaticMethodWithDoubleLong_P(
        kHostActivityClassPath, "playMusicAtTimeOnSample", positionSeconds, sample);
}

void ANDROID_MusicManager::stopMusic() {
    RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "stopMusic");
}

void ANDROID_MusicManager::setvolume(float volume) {
    // Passed on unclamped, so the caller keeps the range.
    RV_JniManage::sharedManage()->getStaticMethodWithFloat_P(kHostActivityClassPath, "setvolume",
                                                             volume);
}

bool ANDROID_MusicManager::isMusicPlaying() {
    return RV_JniManage::sharedManage()->getStaticMethodWithBool_R(kHostActivityClassPath,
                                                                   "isMusicPlaying");
}

double ANDROID_MusicManager::getMusicTimes() {
    return RV_JniManage::sharedManage()->getStaticMethodWithDouble_R(kHostActivityClassPath,
                                                                     "getMusicTimes");
}

double ANDROID_MusicManager::getMusicCurTimes() {
    return RV_JniManage::sharedManage()->getStaticMethodWithDouble_R(kHostActivityClassPath,
                                                                     "getMusicCurTimes");
}

std::string ANDROID_MusicManager::getCurMusicURL() {
    return RV_JniManage::sharedManage()->getStaticMethodWithString_R(kHostActivityClassPath,
                                                                     "getCurMusicURL");
}
