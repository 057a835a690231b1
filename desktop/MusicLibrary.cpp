/*
 * Builds the song list by walking folders and asking libsndfile about the files in them. scan
 * resets the per-scan state, walk goes down each folder and hands its regular files to addFile,
 * and addFile calls probe only when the cache has no fresh answer. Canonical paths serve as keys
 * for the walked folders, the listed files and the cache, so links to one file or folder meet in
 * one entry. The cache alone carries over from one scan to the next.
 */
#include "desktop/MusicLibrary.h"

#include <sndfile.h>

#include <algorithm>
#include <system_error>

#include "desktop/SongLocation.h"
#include "engine/audio/AudioFile.h"
#include "engine/io/Utf8Repair.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

// Asked only about entries met inside a folder, so a hidden folder that is itself passed to scan
// is still walked.
bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

std::string trimmed(const char* text) {
    std::string value = text != nullptr ? text : "";
    const auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = value.find_last_not_of(" \t\r\n");
    return value.substr(first, last - first + 1);
}

// A path that names the same file however it was reached; empty if it cannot be resolved.
std::string canonicalKey(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

}  // namespace

std::optional<Song> MusicLibrary::probe(const fs::path& path) {
    // libsndfile wants the format field to be zero when it opens a file for reading, hence the
    // zeroed struct.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return std::nullopt;
    const bool hasAudio =
        info.frames > 0 && info.channels > 0 && engine::isPlayableSampleRate(info.samplerate);
    // The title is copied before sf_close, because the text it points to belongs to the open file.
    // A file without a title gives null, which trimmed turns into an empty string.
    std::string title = trimmed(sf_get_string(file, SF_STR_TITLE));
    sf_close(file);
    if (!hasAudio) return std::nullopt;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    Song song;
    // Tags and file names are not always UTF-8; the app's labels need well-formed text.
    song.name = engine::repairUtf8(title.empty() ? path.stem().string() : title);
    song.location = songLocationForPath(absolute.lexically_normal().string());
    return song;
}

void MusicLibrary::scan(const std::vector<std::string>& folders, const std::atomic<bool>* stop) {
    m_stop = stop;
    // m_probed is left out of this clearing on purpose of reuse: it is what spares unchanged files
    // from being opened again.
    m_songs.clear();
    m_walkedFolders.clear();
    m_listedFiles.clear();
    for (const std::string& folder : folders) {
        if (!folder.empty()) walk(fs::path(folder), 0);
    }
    // The flag is read once more after the walk. After an early stop m_listedFiles is incomplete,
    // and pruning by it would throw away good cache entries for files that were not reached.
    const bool stopped = m_stop && m_stop->load();
    // The flag belongs to the caller and may not outlive this call, so no pointer to it is kept.
    m_stop = nullptr;
    if (stopped) return;  // the cache keeps what it had: a later scan sees the rest
    // Forget files that are gone, so the cache never outgrows the folders.
    std::erase_if(m_probed,
                  [this](const auto& entry) { return !m_listedFiles.contains(entry.first); });
}

void MusicLibrary::walk(const fs::path& folder, int depth) {
    if (m_stop && m_stop->load(std::memory_order_relaxed)) return;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    const std::string key = canonicalKey(folder);
    // The folder is marked before its contents are read, so a link inside it that leads back to it
    // ends here.
    if (key.empty() || !m_walkedFolders.insert(key).second) return;

    std::vector<fs::path> files;
    std::vector<fs::path> subfolders;
    fs::directory_iterator it(folder, error);
    // An error while listing ends the loop but keeps the entries gathered so far, which are then
    // handled as usual.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (isHidden(path)) continue;
        // A separate error code, so an entry whose status cannot be read is skipped without ending
        // the listing.
        std::error_code statusError;
        // Status follows symbolic links; the depth limit and the walked set stop loops.
        const fs::file_status status = it->status(statusError);
        if (statusError) continue;
        if (fs::is_regular_file(status)) {
            files.push_back(path);
        } else if (fs::is_directory(status)) {
            subfolders.push_back(path);
        }
    }
    const auto byName = [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    };
    // Directory order is unspecified, so both lists are sorted to give the same song order on
    // every scan of the same files.
    std::sort(files.begin(), files.end(), byName);
    std::sort(subfolders.begin(), subfolders.end(), byName);
    for (const fs::path& file : files) {
        // Checked before each file as well, since probing opens files and a big folder could
        // otherwise hold up a stop.
        if (m_stop && m_stop->load(std::memory_order_relaxed)) return;
        addFile(file);
    }
    // The folders passed to scan have depth 0. At depth 8 a folder's own files are still listed,
    // but its subfolders are not entered.
    if (depth >= kMaxDepth) return;
    for (const fs::path& subfolder : subfolders) walk(subfolder, depth + 1);
}

void MusicLibrary::addFile(const fs::path& path) {
    const std::string key = canonicalKey(path);
    // A file reachable by two paths is listed once, under the path that came first.
    if (key.empty() || !m_listedFiles.insert(key).second) return;
    std::error_code timeError;
    std::error_code sizeError;
    const fs::file_time_type modified = fs::last_write_time(path, timeError);
    const std::uintmax_t size = fs::file_size(path, sizeError);
    // Without both the time and the size a change could go unnoticed, so such a file is probed on
    // each scan and its result is not stored.
    const bool stamped = !timeError && !sizeError;

    std::optional<Song> song;
    auto known = m_probed.find(key);
    if (stamped && known != m_probed.end() && known->second.modified == modified &&
        known->second.size == size) {
        // May be nullopt: the cache also remembers files that are not songs, so they are not
        // opened again either.
        song = known->second.song;
    } else {
        song = probe(path);
    }
    if (stamped) m_probed[key] = Probed{modified, size, song};
    if (song) {
        // The location is the path this scan reached the file by, not the resolved one.
        std::error_code error;
        fs::path absolute = fs::absolute(path, error);
        song->location = songLocationForPath((error ? path : absolute).lexically_normal().string());
        m_songs.push_back(std::move(*song));
    }
}

// Entry i here and entry i of locations() describe the same song, as long as no scan runs between
// the two calls.
std::vector<std::string> MusicLibrary::names() const {
    std::vector<std::string> names;
    names.reserve(m_songs.size());
    for (const Song& song : m_songs) names.push_back(song.name);
    return names;
}

std::vector<std::string> MusicLibrary::locations() const {
    std::vector<std::string> locations;
    locations.reserve(m_songs.size());
    for (const Song& song : m_songs) locations.push_back(song.location);
    return locations;
}

}  // namespace desktop
