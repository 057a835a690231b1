#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/MusicLibrary.h"
#include "desktop/MusicPlayer.h"

// The desktop program's host activity: the static methods the app calls on its host, registered
// in a host method registry under the host activity's class path for the lifetime of this
// object. The advertising and promotion hooks only log a line, the gift count is 0, the back key
// calls the program's back-key action, and the music methods are a real player over the engine's
// music stream with a song list scanned from the music folders. Main thread only.

namespace engine {
class AudioEngine;
class HostMethodRegistry;
}  // namespace engine

namespace desktop {

class DesktopHost {
  public:
    // Registers the host methods in `registry`; the music plays through `audio` (may be null:
    // no music). Both must outlive this object.
    // `demoSongsFolder` holds the bundled songs (may be empty); `musicDirs` are the --music-dir
    // folders (when empty, the user's music folder is scanned); `quit` is called for the back
    // key.
    DesktopHost(engine::HostMethodRegistry& registry, engine::AudioEngine* audio,
                std::string demoSongsFolder, std::vector<std::string> musicDirs,
                std::function<void()> quit);
    // Stops the music and removes the methods it registered.
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // The folders "resetMusicData" scans, in order.
    std::vector<std::string> musicFolders() const;
    const MusicLibrary& library() const { return m_library; }
    const MusicPlayer& player() const { return m_player; }

  private:
    void registerMethods();
    template <typename Function>
    void add(const char* name, const char* signature, Function function);

    engine::HostMethodRegistry& m_registry;
    std::string m_demoSongsFolder;
    std::vector<std::string> m_musicDirs;
    std::function<void()> m_quit;
    std::vector<std::pair<const char*, const char*>> m_registered;  // name, signature
    MusicLibrary m_library;
    MusicPlayer m_player;
};

}  // namespace desktop
