#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Durable replacement of a whole file. The new bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target, and the folder is flushed too: a
// crash, a kill or a full disk at any moment leaves either the old file whole or the new one
// whole, never a mix. Any thread, as long as two calls do not target the same file at once.

namespace engine {

// Replaces the file at `path` with `bytes`. Returns false when any step fails (logged, and
// recorded in SaveFailures.h); the old file, if any, is then left as it was and the temporary
// file is removed. The new file keeps the old one's permissions, unless those deny its owner
// reading or writing it; then, like a new file, it gets the usual 0666 & ~umask.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// A new file written under a temporary name beside its target and put in its place whole. The
// temporary file is created exclusively (O_EXCL, so nothing planted under its name, a link
// least of all, is ever opened or followed) with a name no one can guess ahead, and removed on
// every way out but a commit. One thread at a time.
class PendingFile {
  public:
    // Whether the commit may replace what is at the target.
    enum class Existing {
        replace,  // the usual atomic replacement
        keep,     // anything at the target fails the commit with EEXIST; nothing replaced
    };

    // Creates the temporary file for `target`; isOpen() tells whether it was made (errno then
    // says why not).
    explicit PendingFile(std::string target, mode_t mode = 0666);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& temporaryPath() const { return m_temporary; }

    // Flushes the file to disk, closes it and renames it onto the target (then flushes the
    // folder). False, with errno set and the temporary file removed, when a step fails.
    bool commit(Existing existing);
    // Removes the temporary file now.
    void discard();
    // The step that failed last ("create", "fsync", "close", "save", "rename"), or "".
    const char* failedStep() const { return m_failedStep; }

  private:
    bool failAt(const char* step, int error);

    const char* m_failedStep = "";
    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
};

// Removes the temporary files that interrupted saves (a crash, a kill, a power cut) left in
// `folder`: those whose process is gone, or whose process id now belongs to a process started
// after the file was written. Those of running saves stay. Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& folder);

// Writes all of `bytes` to the open descriptor `fd`, going on after short writes and
// interruptions. False when a write fails (errno tells why).
bool writeAll(int fd, std::string_view bytes);

// Called after the temporary file is written and flushed and before it is renamed; returning
// false makes the save fail at that point, for the reason left in errno (EIO when none). Tests
// use it to stand in for a crash or a full disk.
// An empty function removes the hook. Not for use while saves run on other threads.
using AtomicWriteHook = std::function<bool(const std::string& temporaryPath)>;
void setAtomicWriteHookForTesting(AtomicWriteHook hook);

}  // namespace engine
