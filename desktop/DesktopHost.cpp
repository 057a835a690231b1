/*
 * Answers the app's host calls on the desktop and keeps the song list that two of them report. The
 * list comes from a folder scan, run on the calling thread or, after scanInBackground, on one
 * worker at a time. The worker leaves its list in the shared Scan, wakes a waiting resetMusicData
 * and posts a task to the main thread. Whichever of the two gets there first takes the list
 * through takeScanResult, and the other finds nothing left.
 */
#include "desktop/DesktopHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "HostActivity.h"
#include "desktop/MusicFolders.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace desktop {

DesktopHost::DesktopHost(engine::HostMethodRegistry& registry, engine::AudioEngine* audio,
                         std::string demoSongsFolder, std::vector<std::string> musicDirs,
                         std::function<void()> quit)
    : m_methods(registry),
      m_demoSongsFolder(std::move(demoSongsFolder)),
      m_musicDirs(std::move(musicDirs)),
      m_quit(std::move(quit)),
      m_player(audio) {
    registerMethods();
}

// What the main thread and the scanning worker share.
struct DesktopHost::Scan {
    engine::MainThreadQueue* queue = nullptr;
    double waitSeconds = 0;
    std::mutex mutex;
    std::condition_variable done;
    // Guarded by mutex, as is result. Both change in one locked step when a scan ends, so a waiter
    // that sees false finds the list already stored.
    bool running = false;
    std::optional<std::vector<Song>> result;
    DesktopHost* host = nullptr;    // main thread: null once the host has gone
    std::atomic<bool> stop{false};  // the host is going: the worker ends its scan early
};

DesktopHost::~DesktopHost() {
    // A posted task may still be queued when this object goes. It shares ownership of Scan, so it
    // can look at host, find it null and do nothing.
    if (m_scan) {
        m_scan->host = nullptr;
        m_scan->stop = true;
    }
    // The worker scans into m_library through a plain pointer, so it has to end before the members
    // are destroyed.
    if (m_scanThread.joinable()) m_scanThread.join();
    m_player.stop();
}

std::vector<std::string> DesktopHost::musicFolders() const {
    return musicScanFolders(m_demoSongsFolder, m_musicDirs);
}

void DesktopHost::registerMethods() {
    addSharedMethods(m_methods, m_player);
    m_methods.add("KeyBackClick", "()V", [this] {
        engine::log("host: KeyBackClick");
        if (m_quit) m_quit();
    });
    m_methods.add("LinkVantoqApps", "()V", [this] {
        engine::log("host: LinkVantoqApps");
        if (m_giftAction) m_giftAction();
    });

    m_methods.add("resetMusicData", "()V", [this] { resetMusicData(); });
    m_methods.add("getMusicName", "()[Ljava/lang/String;", [this] {
        std::vector<std::string> names;
        names.reserve(m_songs.size());
        for (const Song& song : m_songs) names.push_back(song.name);
        return names;
    });
    m_methods.add("getMusicURL", "()[Ljava/lang/String;", [this] {
        std::vector<std::string> locations;
        locations.reserve(m_songs.size());
        for (const Song& song : m_songs) locations.push_back(song.location);
        return locations;
    });
}

void DesktopHost::scanInBackground(engine::MainThreadQueue& queue, double waitSeconds) {
    if (m_scan) return;
    m_scan = std::make_shared<Scan>();
    m_scan->queue = &queue;
    m_scan->waitSeconds = waitSeconds;
    m_scan->host = this;
    startScan();
}

void DesktopHost::startScan() {
    {
        std::lock_guard lock(m_scan->mutex);
        if (m_scan->running) return;
        m_scan->running = true;
    }
    // Assigning over a joinable std::thread would end the program, so even a finished worker is
    // joined first.
    if (m_scanThread.joinable()) m_scanThread.join();  // finished: it has posted its list
    // Counted before the worker starts and ended after its post, so the task still counts while
    // the list is being handed over.
    m_scan->queue->beginTask();
    m_scanThread = std::thread([scan = m_scan, library = &m_library, folders = musicFolders()] {
        library->scan(folders, &scan->stop);
        {
            std::lock_guard lock(scan->mutex);
            scan->result = library->songs();
            scan->running = false;
        }
        scan->done.notify_all();
        scan->queue->post([scan] {
            if (scan->host) scan->host->takeScanResult();
        });
        scan->queue->endTask();
    });
}

void DesktopHost::takeScanResult() {
    std::lock_guard lock(m_scan->mutex);
    if (!m_scan->result) return;
    m_songs = std::move(*m_scan->result);
    // Moving the list out leaves the optional set, holding a moved-from vector. Without the reset,
    // the posted task would take that for a new list and overwrite m_songs.
    m_scan->result.reset();
    engine::log("host: %d songs found", static_cast<int>(m_songs.size()));
}

void DesktopHost::resetMusicData() {
    if (!m_scan) {
        m_library.scan(musicFolders());
        m_songs = m_library.songs();
        engine::log("host: %d songs found", static_cast<int>(m_songs.size()));
        return;
    }
    // Does nothing when a scan is already running; the wait below is then for that one.
    startScan();
    {
        // This block lets go of the mutex before takeScanResult locks it again, as a std::mutex
        // cannot be locked twice by one thread.
        std::unique_lock lock(m_scan->mutex);
        const auto finished = [this] { return !m_scan->running; };
        if (m_scan->waitSeconds >= kWaitForever) {
            m_scan->done.wait(lock, finished);
        } else {
            m_scan->done.wait_for(lock, std::chrono::duration<double>(m_scan->waitSeconds),
                                  finished);
        }
    }
    // If the wait timed out with no result stored, m_songs stays as it was and the worker's posted
    // task delivers the list later.
    takeScanResult();
}

}  // namespace desktop
