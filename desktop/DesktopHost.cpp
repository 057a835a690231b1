#include "desktop/DesktopHost.h"

#include <utility>

#include "HostActivity.h"
#include "desktop/MusicFolders.h"
#include "engine/base/Log.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace desktop {

DesktopHost::DesktopHost(engine::HostMethodRegistry& registry, std::string demoSongsFolder,
                         std::vector<std::string> musicDirs, std::function<void()> quit)
    : m_registry(registry),
      m_demoSongsFolder(std::move(demoSongsFolder)),
      m_musicDirs(std::move(musicDirs)),
      m_quit(std::move(quit)) {
    registerMethods();
}

DesktopHost::~DesktopHost() {
    m_player.stop();
    m_registry.removeClass(kHostActivityClassPath);
}

std::vector<std::string> DesktopHost::musicFolders() const {
    return musicScanFolders(m_demoSongsFolder, m_musicDirs);
}

void DesktopHost::registerMethods() {
    engine::HostMethodRegistry& r = m_registry;
    const char* host = kHostActivityClassPath;

    r.add(host, "showEnterAd", "()V", [] { engine::log("host: showEnterAd (no advert here)"); });
    r.add(host, "KeyBackClick", "()V", [this] {
        engine::log("host: KeyBackClick, quitting");
        if (m_quit) m_quit();
    });
    r.add(host, "getGiftNum", "()I", [] { return 0; });
    r.add(host, "LinkVantoqApps", "()V",
          [] { engine::log("host: LinkVantoqApps (no promotion here)"); });

    r.add(host, "resetMusicData", "()V", [this] {
        m_library.scan(musicFolders());
        engine::log("host: %d songs found", static_cast<int>(m_library.songs().size()));
    });
    r.add(host, "getMusicName", "()[Ljava/lang/String;", [this] { return m_library.names(); });
    r.add(host, "getMusicURL", "()[Ljava/lang/String;", [this] { return m_library.locations(); });
    r.add(host, "initPlayerWithURL", "(Ljava/lang/String;)V",
          [this](const std::string& location) { m_player.initWithLocation(location); });
    r.add(host, "playMusic", "()V", [this] { m_player.play(); });
    r.add(host, "playMusicAtTime", "(D)V", [this](double seconds) { m_player.playAt(seconds); });
    r.add(host, "stopMusic", "()V", [this] { m_player.stop(); });
    r.add(host, "setvolume", "(F)V", [this](float volume) { m_player.setVolume(volume); });
    r.add(host, "isMusicPlaying", "()Z", [this] { return m_player.isPlaying(); });
    r.add(host, "getMusicTimes", "()D", [this] { return m_player.lengthSeconds(); });
    r.add(host, "getMusicCurTimes", "()D", [this] { return m_player.positionSeconds(); });
    r.add(host, "getCurMusicURL", "()Ljava/lang/String;", [this] { return m_player.location(); });
}

}  // namespace desktop
