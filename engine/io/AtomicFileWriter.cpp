#include "engine/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
AtomicWriteHook& hook() {
    static AtomicWriteHook instance;
    return instance;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name that ends in ".tmp", so folder listings that look for a file type skip it.
std::string temporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%llx.%u.tmp", static_cast<int>(getpid()),
                  counter.fetch_add(1), ticks & 0xFFFFFFull, attempt);
    return folderOf(path) + "/." + baseNameOf(path) + suffix;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: some file systems refuse fsync on folders
    ::close(fd);
}

bool fail(const std::string& path, const char* step, const std::string& temporary, int error) {
    log("writeFileAtomically: %s failed for \"%s\": %s", step, path.c_str(), std::strerror(error));
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return false;
}
}  // namespace

void setAtomicWriteHookForTesting(AtomicWriteHook newHook) {
    hook() = std::move(newHook);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') {
        logAssert("writeFileAtomically()", "\"%s\" is not a file path", path.c_str());
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    mode_t mode = 0666;
    struct stat existing {};
    const bool hadFile = ::stat(path.c_str(), &existing) == 0;
    if (hadFile) mode = existing.st_mode & 07777;

    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return fail(path, "create", {}, errno);
    }
    if (fd < 0) return fail(path, "create", {}, EEXIST);
    if (hadFile) ::fchmod(fd, mode);

    if (!writeAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        return fail(path, "write", temporary, error);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(path, "fsync", temporary, error);
    }
    if (::close(fd) != 0) return fail(path, "close", temporary, errno);
    if (hook() && !hook()(temporary)) return fail(path, "save", temporary, EIO);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(path, "rename", temporary, errno);
    }
    flushFolder(folderOf(path));
    return true;
}

}  // namespace engine
