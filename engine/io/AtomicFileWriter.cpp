/*
 * Fills a temporary file beside the target and renames it into place. writeFileAtomically drives
 * one PendingFile: its constructor creates the file, writeAll fills the descriptor, and commit
 * flushes, closes, runs the hook, renames and flushes the folder, in that order. PendingFile's
 * failures go through failAt, which cleans up and leaves the cause in errno for the caller to log.
 * removeStaleTemporaryFiles reads the process id back out of the temporary names, so temporaryName
 * and ownerOfTemporaryName must change together.
 */
#include "engine/io/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/io/RenameNoReplace.h"
#include "engine/io/SaveFailures.h"

namespace engine {

namespace {
// Built on first use, so it does not depend on the order of static initialisation. Access is not
// locked.
AtomicWriteHook& hook() {
    static AtomicWriteHook instance;
    return instance;
}

// "a.dat" gives ".", "/a.dat" gives "/" and "/s/a.dat" gives "/s".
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
    // Keeps names apart between threads of one process; the process id does so between processes.
    static std::atomic<unsigned> counter{0};
    // The clock mixed with random bits: a name no one can plant a file under ahead of time.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const auto ticks = static_cast<unsigned long long>(
                           std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       random();
    char suffix[64];
    // For "/s/a.dat" in process 412 this makes "/s/.a.dat.412.0.<hex>.0.tmp". The mask keeps the
    // hex field to 12 digits, within the 16 that ownerOfTemporaryName accepts.
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%llx.%u.tmp", static_cast<int>(getpid()),
                  counter.fetch_add(1), ticks & 0xFFFFFFFFFFFFull, attempt);
    return folderOf(path) + "/." + baseNameOf(path) + suffix;
}

// A rename changes the folder rather than the file, so the folder needs its own fsync for the new
// name to survive a power cut.
void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: some file systems refuse fsync on folders
    ::close(fd);
}

bool fail(const std::string& path, const char* step, int error) {
    log("writeFileAtomically: %s failed for \"%s\": %s", step, path.c_str(), std::strerror(error));
    reportSaveFailure(path, std::strerror(error));
    return false;
}

// The process id in a temporary name made by temporaryName(), or 0 when `name` is not one.
pid_t ownerOfTemporaryName(const std::string& name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 2 || name[0] != '.' || name.size() <= kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
        return 0;
    }
    // ".<base>.<pid>.<counter>.<ticks>.<attempt>.tmp": four fields before ".tmp".
    std::string_view rest(name);
    rest.remove_suffix(kSuffix.size());
    std::string_view fields[4];
    // Fields are taken from the right because the base name may hold dots itself:
    // ".a.dat.412.0.1f.0.tmp" yields 412, 0, 1f, 0 and leaves ".a.dat". A dot at position 0 means
    // no base name is left, so the name is not ours.
    for (int i = 3; i >= 0; --i) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot == 0) return 0;
        fields[i] = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    auto digits = [](std::string_view text, bool hex) {
        if (text.empty() || text.size() > 16) return false;
        for (char c : text) {
            const bool digit = c >= '0' && c <= '9';
            const bool hexDigit = hex && c >= 'a' && c <= 'f';
            if (!digit && !hexDigit) return false;
        }
        return true;
    };
    // At most nine digits for the process id keeps it within a 32-bit pid_t.
    if (!digits(fields[0], false) || !digits(fields[1], false) || !digits(fields[2], true) ||
        !digits(fields[3], false) || fields[0].size() > 9) {
        return 0;
    }
    return static_cast<pid_t>(std::atol(std::string(fields[0]).c_str()));
}

// Seconds since the epoch at which process `pid` started; -1 when unknown.
long long processStartTime(pid_t pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(statFile, line)) return -1;
    // The command name stands in parentheses and may itself contain spaces or ')', so only the
    // last ')' marks its end.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return -1;
    // After the command name: field 3 (state) onwards; the start time is field 22, in ticks
    // since boot.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Starting at field 3, twenty reads leave field 22 in `field`.
    int index = 3;
    while (index <= 22 && (fields >> field)) ++index;
    const unsigned long long ticks = std::strtoull(field.c_str(), nullptr, 10);
    std::ifstream system("/proc/stat");
    long long bootTime = -1;
    for (std::string entry; system >> entry;) {
        if (entry == "btime") {
            system >> bootTime;
            break;
        }
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || ticksPerSecond <= 0) return -1;
    // With a boot time of 1000, 2550 ticks and 100 ticks per second, the result is 1025; the
    // fraction is dropped.
    return bootTime +
           static_cast<long long>(ticks / static_cast<unsigned long long>(ticksPerSecond));
}

// False when no running process can be writing the temporary file: its process is gone, or the
// process with that id started after the file was last written (the id was reused).
bool mayBeInUse(pid_t pid, const struct stat& file) {
    // Signal 0 delivers nothing and only tests for the process. Only ESRCH means it is gone; EPERM
    // means it exists under another user.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const long long started = processStartTime(pid);
    if (started < 0) return true;  // cannot tell: leave it
    // The extra second allows for both times being whole seconds: for a file written at 1024, a
    // start at 1025 still counts as in use, one at 1026 does not.
    return started <= static_cast<long long>(file.st_mtime) + 1;
}
}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // Interrupted before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

int removeStaleTemporaryFiles(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return 0;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        const pid_t owner = ownerOfTemporaryName(name);
        // Also stops a process id field of "0": kill(0, 0) would test our own process group
        // instead of one process.
        if (owner <= 0) continue;
        const std::string path = prefix + name;
        struct stat status {};
        // lstat does not follow links, so a link with a matching name is not a regular file and
        // stays.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (mayBeInUse(owner, status)) continue;
        if (::unlink(path.c_str()) == 0) {
            ++removed;
        } else {
            log("removeStaleTemporaryFiles: cannot remove \"%s\": %s", path.c_str(),
                std::strerror(errno));
        }
    }
    ::closedir(directory);
    if (removed > 0) log("Removed %d unfinished save(s) left in \"%s\"", removed, folder.c_str());
    return removed;
}

void setAtomicWriteHookForTesting(AtomicWriteHook newHook) {
    hook() = std::move(newHook);
}

PendingFile::PendingFile(std::string target, mode_t mode) : m_target(std::move(target)) {
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        m_temporary = temporaryName(m_target, attempt);
        m_fd =
            ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (m_fd >= 0) return;
        // Only a name clash is worth another name; other errors, such as a missing folder, end the
        // loop.
        if (errno != EEXIST) break;
    }
    const int error = m_fd < 0 && errno == 0 ? EEXIST : errno;
    // Cleared before failAt, whose discard() would otherwise unlink a file that this object did
    // not create.
    m_temporary.clear();
    failAt("create", error);
}

PendingFile::~PendingFile() {
    discard();
}

// Closing and unlinking can change errno, so the cause comes in by value and is put back last.
bool PendingFile::failAt(const char* step, int error) {
    m_failedStep = step;
    discard();
    errno = error;
    return false;
}

// Can be called repeatedly: the descriptor and the name are each reset once dealt with. After a
// commit both are already empty, so the destructor does nothing.
void PendingFile::discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool PendingFile::commit(Existing existing) {
    // Also reached when the file was already committed or discarded.
    if (m_fd < 0) return failAt("create", EBADF);
    // Must come before the rename, or a power cut could leave the target's name on data that never
    // reached the disk.
    if (::fsync(m_fd) != 0) return failAt("fsync", errno);
    const int fd = m_fd;
    // Forgotten before the close, so that discard() after a failed close cannot close the number
    // again; another thread may own it by then.
    m_fd = -1;
    if (::close(fd) != 0) return failAt("close", errno);
    // Zeroed so that an older error is not taken for the hook's reason.
    errno = 0;
    if (hook() && !hook()(m_temporary)) return failAt("save", errno ? errno : EIO);
    if (existing == Existing::replace) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return failAt("rename", errno);
    } else if (!renameNoReplace(m_temporary.c_str(), m_target.c_str())) {
        return failAt("rename", errno);
    }
    m_temporary.clear();
    m_failedStep = "";
    flushFolder(folderOf(m_target));
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') {
        logAssert("writeFileAtomically()", "\"%s\" is not a file path", path.c_str());
        return false;
    }
    // Keep the permissions of the file being replaced, unless they keep its owner from reading
    // or writing it; a new file gets the usual 0666 & ~umask.
    mode_t mode = 0666;
    struct stat existing {};
    // A file with mode 0640 passes and keeps it; one with 0440 is treated like a new file.
    const bool hadFile = ::stat(path.c_str(), &existing) == 0 &&
                         (existing.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    if (hadFile) mode = existing.st_mode & 07777;

    PendingFile file(path, mode);
    if (!file.isOpen()) return fail(path, "create", errno);
    // open() cuts the mode by the umask: 0664 under umask 022 would become 0644. This restores the
    // full mode.
    if (hadFile) ::fchmod(file.fd(), mode);
    if (!writeAll(file.fd(), bytes)) {
        // Saved first, since discard() can change errno.
        const int error = errno;
        file.discard();
        return fail(path, "write", error);
    }
    if (!file.commit(PendingFile::Existing::replace)) return fail(path, file.failedStep(), errno);
    return true;
}

}  // namespace engine
