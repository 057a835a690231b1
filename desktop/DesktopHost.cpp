#include "desktop/DesktopHost.h"

#include <utility>

#include "HostActivity.h"
#include "desktop/MusicFolders.h"
#include "engine/base/Log.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace desktop {

DesktopHost::DesktopHost(engine::HostMethodRegistry& registry, engine::AudioEngine* audio,
                         std::string demoSongsFolder, std::vector<std::string> musicDirs,
                         std::function<void()> quit)
    : m_registry(registry),
      m_demoSongsFolder(std::move(demoSongsFolder)),
      m_musicDirs(std::move(musicDirs)),
      m_quit(std::move(quit)),
      m_player(audio) {
    registerMethods();
}

DesktopHost::~DesktopHost() {
    m_player.stop();
    for (const auto& [name, signature] : m_registered) {
        m_registry.remove(kHostActivityClassPath, name, signature);
    }
}

std::vector<std::string> DesktopHost::musicFolders() const {
    return musicScanFolders(m_demoSongsFolder, m_musicDirs);
}

template <typename Function>
void DesktopHost::add(const char* name, const char* signature, Function function) {
    if (m_registry.add(kHostActivityClassPath, name, signature, std::move(function))) {
        m_registered.emplace_back(name, signature);
    }
}

void DesktopHost::registerMethods() {
    add("showEnterAd", "()V", [] { engine::log("host: showEnterAd (no advert here)"); });
    add("KeyBackClick", "()V", [this] {
        engine::log("host: KeyBackClick");
        if (m_quit) m_quit();
    });
    add("getGiftNum", "()I", [] { return 0; });
    add("LinkVantoqApps", "()V", [] { engine::log("host: LinkVantoqApps (no promotion here)"); });

    add("resetMusicData", "()V", [this] {
        m_library.scan(musicFolders());
        engine::log("host: %d songs found", static_cast<int>(m_library.songs().size()));
    });
    add("getMusicName", "()[Ljava/lang/String;", [this] { return m_library.names(); });
    add("getMusicURL", "()[Ljava/lang/String;", [this] { return m_library.locations(); });
    add("initPlayerWithURL", "(Ljava/lang/String;)V",
        [this](const std::string& location) { m_player.initWithLocation(location); });
    add("playMusic", "()V", [this] { m_player.play(); });
    add("playMusicAtTime", "(D)V", [this](double seconds) { m_player.playAt(seconds); });
    add("stopMusic", "()V", [this] { m_player.stop(); });
    add("setvolume", "(F)V", [this](float volume) { m_player.setVolume(volume); });
    add("isMusicPlaying", "()Z", [this] { return m_player.isPlaying(); });
    add("getMusicTimes", "()D", [this] { return m_player.lengthSeconds(); });
    add("getMusicCurTimes", "()D", [this] { return m_player.positionSeconds(); });
    add("getCurMusicURL", "()Ljava/lang/String;", [this] { return m_player.location(); });
}

}  // namespace desktop
