#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/HostMethods.h"
#include "desktop/MusicLibrary.h"
#include "desktop/MusicPlayer.h"

// The desktop program's host activity: the static methods the app calls on its host, registered
// in a host method registry under the host activity's class path for the lifetime of this
// object. The advertising hook only logs a line, the gift item runs the program's gift action
// (the About box), the gift count is 0, the back key calls the program's back-key action, and
// the music methods are a real player over the engine's music stream with a song list scanned
// from the music folders. Main thread only.

namespace engine {
class AudioEngine;
class HostMethodRegistry;
class MainThreadQueue;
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
    // Stops the music, waits for a scan in progress and removes the methods it registered.
    ~DesktopHost();

    // Scans the music folders on a worker thread from now on (the first scan starts at once):
    // the list is handed over through `queue` on the main thread, counted as a background task
    // there. "resetMusicData" starts a new scan and waits for it at most `waitSeconds` (a
    // large folder the cache has not seen yet does not stall the window; its list arrives at
    // the next "resetMusicData" after the scan); until then the last list stands. Without this
    // call "resetMusicData" scans on the calling thread. `queue` must outlive this object.
    void scanInBackground(engine::MainThreadQueue& queue, double waitSeconds);
    // A wait that ends only with the scan.
    static constexpr double kWaitForever = 1e9;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // What the gift item ("LinkVantoqApps") shows; without one it only logs a line.
    void setGiftAction(std::function<void()> action) { m_giftAction = std::move(action); }

    // The folders "resetMusicData" scans, in order.
    std::vector<std::string> musicFolders() const;
    // The song list the host methods report (main thread).
    const std::vector<Song>& songs() const { return m_songs; }
    const MusicPlayer& player() const { return m_player; }

  private:
    struct Scan;
    void registerMethods();
    void resetMusicData();
    // Starts a background scan unless one runs.
    void startScan();
    // Takes a finished scan's list, if one is waiting.
    void takeScanResult();

    HostMethods m_methods;  // removed last, after the player they reach has stopped
    std::string m_demoSongsFolder;
    std::vector<std::string> m_musicDirs;
    std::function<void()> m_quit;
    std::function<void()> m_giftAction;
    MusicLibrary m_library;  // the worker's while a background scan runs
    std::vector<Song> m_songs;
    MusicPlayer m_player;
    std::shared_ptr<Scan> m_scan;  // set by scanInBackground
    std::thread m_scanThread;
};

}  // namespace desktop
