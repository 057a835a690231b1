#pragma once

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
