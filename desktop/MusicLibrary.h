#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The desktop host's song list: the audio files found in a list of folders. A file counts when
// libsndfile opens it (only its header is read, nothing is decoded), it has frames and its
// sample rate is one the player plays (engine::isPlayableSampleRate). Main thread only.

namespace desktop {

struct Song {
    std::string name;      // the title tag, else the file name without its extension (UTF-8)
    std::string location;  // the file's absolute path, as a file:// URI when it is not UTF-8
};

class MusicLibrary {
  public:
    // Folders below a scanned folder that are still walked (a guard against deep trees and
    // symbolic-link loops).
    static constexpr int kMaxDepth = 8;

    // Replaces the list with the songs of `folders`, in that order. Within a folder its files
    // come first, sorted by name (bytewise), then its subfolders in the same order. Hidden
    // files and folders (names starting with ".") are skipped, as are files that are not
    // regular, folders already walked and files already listed. A folder that cannot be read
    // adds nothing.
    // With `stop`, the scan ends early once it reads true (any thread may set it); the list
    // then holds what was found so far.
    void scan(const std::vector<std::string>& folders, const std::atomic<bool>* stop = nullptr);

    const std::vector<Song>& songs() const { return m_songs; }
    // The song names, in list order.
    std::vector<std::string> names() const;
    // The song locations, in list order.
    std::vector<std::string> locations() const;

    // The song at `path` as a scan would list it (name and absolute location), or nullopt when
    // libsndfile cannot open it, it has no frames or its sample rate is not played. `path` must
    // be a regular file.
    static std::optional<Song> probe(const std::filesystem::path& path);

  private:
    struct Probed {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::optional<Song> song;
    };

    void walk(const std::filesystem::path& folder, int depth);
    void addFile(const std::filesystem::path& path);

    std::vector<Song> m_songs;
    // What earlier scans found per file, reused while its time and size are unchanged, so a
    // rescan of a large folder opens only new or changed files.
    std::unordered_map<std::string, Probed> m_probed;
    // During a scan: canonical paths of the folders walked and the files listed.
    std::unordered_set<std::string> m_walkedFolders;
    std::unordered_set<std::string> m_listedFiles;
    const std::atomic<bool>* m_stop = nullptr;
};

}  // namespace desktop
