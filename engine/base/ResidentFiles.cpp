/*
 * Loads a folder tree into a map from relative path to bytes and publishes it through one atomic
 * pointer. read() builds the table, holdResidentFiles() takes ownership and then shows it, and
 * readers get it from residentFiles(). Lookups take no lock because a table is const once read()
 * has returned it. relative() must turn a requested path into the same form as the keys that
 * read() made, or find() misses the file.
 */
#include "engine/base/ResidentFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

namespace {

std::atomic<const ResidentFiles*> g_held{nullptr};

// A whole file in as few calls as its size allows (each call of a file system that lives on
// another thread is a round trip).
std::optional<std::string> readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::string bytes;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        bytes.resize(static_cast<size_t>(status.st_size));
    }
    size_t done = 0;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 does. A 100-byte file
        // takes one read of 100, then the buffer grows to 65636 and the next read gives 0.
        if (done == bytes.size()) bytes.resize(done + 65536);  // grew since the fstat, or empty
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    // Cuts off the unused tail, which would otherwise stay as zero bytes after the content.
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::unique_ptr<const ResidentFiles> ResidentFiles::read(const std::string& folder,
                                                         std::string& error) {
    namespace fs = std::filesystem;
    auto files = std::make_unique<ResidentFiles>();
    std::error_code code;
    fs::path root = fs::path(folder).lexically_normal();
    // A trailing slash leaves an empty last part after normalising, which is dropped here. The
    // root "/" has no relative part and stays as it is.
    if (root.has_relative_path() && root.filename().empty()) root = root.parent_path();
    if (!root.is_absolute() || !fs::is_directory(root, code)) {
        error = folder + " is not a folder";
        return nullptr;
    }
    files->m_folder = root.string();
    // The final slash keeps a folder /data from matching /database in relative().
    if (files->m_folder.back() != '/') files->m_folder += '/';
    for (fs::recursive_directory_iterator it(root, code), end; !code && it != end;
         it.increment(code)) {
        if (!it->is_regular_file(code)) continue;
        std::optional<std::string> bytes = readWhole(it->path().string());
        // One unreadable file fails the whole load: covers() also accepts paths that have no file,
        // so in a partial table the file would look absent.
        if (!bytes) {
            error = "cannot read " + it->path().string();
            return nullptr;
        }
        files->m_bytes += bytes->size();
        files->m_files.emplace(it->path().lexically_relative(root).string(), std::move(*bytes));
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return nullptr;
    }
    return files;
}

// With the folder /data/, the path /data/a//./b.png gives a/b.png. The folder part is compared as
// plain text, so redundant steps are taken out only after it.
std::string ResidentFiles::relative(std::string_view path) const {
    // The folder without its final slash is the folder itself, not a file in it.
    if (path.substr(0, m_folder.size()) != m_folder) return {};
    std::string out;
    size_t at = m_folder.size();
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view step = path.substr(at, slash - at);
        at = slash + 1;
        if (step.empty() || step == ".") continue;
        // Refused even where the path would stay inside, as in /data/a/../b.png.
        if (step == "..") return {};
        if (!out.empty()) out += '/';
        out += step;
    }
    return out;
}

bool ResidentFiles::covers(std::string_view path) const {
    return !relative(path).empty();
}

const std::string* ResidentFiles::find(std::string_view path) const {
    const std::string key = relative(path);
    if (key.empty()) return nullptr;
    auto found = m_files.find(key);
    // Points into the table's own map, so it is valid for as long as the table lives.
    return found == m_files.end() ? nullptr : &found->second;
}

const ResidentFiles* residentFiles() {
    return g_held.load(std::memory_order_acquire);
}

void holdResidentFiles(std::unique_ptr<const ResidentFiles> files) {
    // Tables replaced stay alive: a thread may be reading one.
    static std::mutex keptLock;
    static std::vector<std::unique_ptr<const ResidentFiles>> kept;
    // Taken before the move below empties `files`. A null argument keeps nothing new and hides the
    // current table.
    const ResidentFiles* shown = files.get();
    {
        std::lock_guard<std::mutex> lock(keptLock);
        if (files) kept.push_back(std::move(files));
    }
    // Pairs with the acquire load in residentFiles(): a thread that sees the pointer also sees the
    // filled table behind it.
    g_held.store(shown, std::memory_order_release);
}

}  // namespace engine
