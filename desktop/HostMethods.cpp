/*
 * Fills the app's host method table and clears it again. addSharedMethods registers small
 * callables, most of them forwarding to the player, and the destructor removes whatever the list
 * kept by add names.
 */
#include "desktop/HostMethods.h"

#include <cstdint>
#include <string>

#include "desktop/MusicPlayer.h"
#include "engine/base/Log.h"

namespace desktop {

HostMethods::~HostMethods() {
    // The list holds the caller's pointers, not copies, so names and signatures must outlive this
    // object, as string literals do. A method added twice is listed twice and removed twice.
    for (const auto& [name, signature] : m_added) {
        m_registry.remove(kHostActivityClassPath, name, signature);
    }
}

void addSharedMethods(HostMethods& methods, MusicPlayer& player) {
    methods.add("showEnterAd", "()V", [] { engine::log("host: showEnterAd (no advert here)"); });
    methods.add("getGiftNum", "()I", [] { return 0; });
    methods.add("initPlayerWithURL", "(Ljava/lang/String;)V",
                [&player](const std::string& location) { player.initWithLocation(location); });
    methods.add("playMusic", "()V", [&player] { player.play(); });
    methods.add("playMusicAtTime", "(D)V", [&player](double seconds) { player.playAt(seconds); });
    // Signatures use JNI's notation and have to agree with the callable: D is the double, J the
    // 64-bit integer, and V means nothing is returned.
    methods.add("playMusicAtTimeOnSample", "(DJ)V", [&player](double seconds, int64_t sample) {
        player.playAtOnSample(seconds, sample);
    });
    methods.add("stopMusic", "()V", [&player] { player.stop(); });
    methods.add("setvolume", "(F)V", [&player](float volume) { player.setVolume(volume); });
    methods.add("isMusicPlaying", "()Z", [&player] { return player.isPlaying(); });
    methods.add("getMusicTimes", "()D", [&player] { return player.lengthSeconds(); });
    methods.add("getMusicCurTimes", "()D", [&player] { return player.positionSeconds(); });
    methods.add("getCurMusicURL", "()Ljava/lang/String;", [&player] { return player.location(); });
}

}  // namespace desktop
