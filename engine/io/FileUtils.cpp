/*
 * Resolves resource names to paths, reads whole files and looks after the writable folder. Lookups
 * and reads ask the resident files first, and for a path these cover the disk is not consulted,
 * even when they do not hold it. fullPathForFilename is the resolver behind isFileExist and
 * getDataFromFile. The resource root and search folders are read without a lock; the writable
 * folder and its ready flag are guarded by m_writableMutex, because getWritablePath changes the
 * flag although it is const.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/ResidentFiles.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/RenameNoReplace.h"

namespace engine {

namespace {

// An empty path stays empty: a slash added to it would turn the current folder into "/".
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    if (const ResidentFiles* held = residentFiles(); held && held->covers(path)) {
        return held->find(path) != nullptr;
    }
    struct stat status {};
    // stat follows links, so a link to a regular file counts; folders, pipes and devices do not.
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string homeFolder() {
    // Like a relative XDG variable, a relative HOME is ignored: files must not land under
    // whatever the current folder happens to be.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fallback.
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry also returns 0, so `found` must be checked. pw_dir points into
    // `buffer` and is copied into the result before that goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return ".";
}

}  // namespace

void FileUtils::setResourceRoot(std::string path) {
    m_resourceRoot = withSlash(std::move(path));
}

void FileUtils::setSearchPaths(std::vector<std::string> folders) {
    m_searchPaths.clear();
    for (std::string& folder : folders) {
        // This also guarantees that front() in fullPathForFilename has a character to read.
        if (folder.empty()) continue;  // the root is searched last anyway
        m_searchPaths.push_back(withSlash(std::move(folder)));
    }
}

// With root "res/" and search folder "hd/", "a.png" is tried as "res/hd/a.png" and then
// "res/a.png", while "ui/a.png" is tried only as "res/ui/a.png".
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // c_str() would end at the NUL, so the file checked would not be the one the string names.
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (name.find('/') == std::string::npos) {
        for (const std::string& folder : m_searchPaths) {
            std::string candidate =
                (folder.front() == '/' ? folder : m_resourceRoot + folder) + name;
            if (isRegularFile(candidate)) return candidate;
        }
    }
    std::string candidate = m_resourceRoot + name;
    return isRegularFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& path) const {
    return !fullPathForFilename(path).empty();
}

std::optional<std::string> FileUtils::getDataFromFile(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    if (const ResidentFiles* held = residentFiles(); held && held->covers(full)) {
        const std::string* bytes = held->find(full);
        return bytes ? std::optional<std::string>(*bytes) : std::nullopt;
    }
    // O_NONBLOCK keeps open() from hanging should the path have become a pipe since the lookup.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            // Bytes read so far are dropped, so a caller never takes part of a file for the whole.
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    // An empty file and a missing one look the same here; getDataFromFile tells them apart.
    return getDataFromFile(path).value_or(std::string());
}

std::string FileUtils::defaultWritablePath(std::string_view appName) {
    std::string base;
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        base = homeFolder() + "/.local/share";
    }
    return withSlash(base) + std::string(appName) + "/";
}

void FileUtils::setWritablePath(std::string folder) {
    std::lock_guard lock(m_writableMutex);
    m_writablePath = withSlash(std::move(folder));
    // Makes the next getWritablePath() create and sweep the new folder.
    m_writableReady = false;
}

std::string FileUtils::getWritablePath() const {
    // Held through the creation and the sweep, so a second thread does not get the path while the
    // first is still making the folder.
    std::lock_guard lock(m_writableMutex);
    const std::string path = m_writablePath.empty() ? defaultWritablePath() : m_writablePath;
    if (!m_writableReady) {
        m_writableReady = true;  // try (and log) once per folder
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            log("FileUtils: cannot create writable folder \"%s\": %s", path.c_str(),
                error.message().c_str());
        } else {
            removeStaleTemporaryFiles(path);
        }
    }
    return path;
}

bool FileUtils::writeDataToFile(std::string_view bytes, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, bytes);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    // A file that was not there counts as removed.
    if (::unlink(fullPath.c_str()) == 0 || errno == ENOENT) return true;
    log("FileUtils: cannot remove \"%s\": %s", fullPath.c_str(), std::strerror(errno));
    return false;
}

bool FileUtils::renameFileNoReplace(const std::string& from, const std::string& to) const {
    if (renameNoReplace(from.c_str(), to.c_str())) return true;
    // An existing target and a missing source are reported through the result alone; other errors
    // are logged too.
    if (errno != EEXIST && errno != ENOENT) {
        log("FileUtils: cannot rename \"%s\" to \"%s\": %s", from.c_str(), to.c_str(),
            std::strerror(errno));
    }
    return false;
}

// A name that passes, appended to a folder, stays directly in that folder.
bool FileUtils::isBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace engine
