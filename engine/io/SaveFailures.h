#pragma once

#include <functional>
#include <optional>
#include <string>

// What the program could not save. Every failed save of a file in the data folder (settings, a
// recording) is recorded here: the first failure for each folder and reason is said once on
// stderr, naming the folder and the reason; later ones for the same folder and reason are only
// counted. The program asks at the end whether anything was lost (a headless run then exits
// non-zero), and the app may listen, to tell the user in the window. Any thread.

namespace engine {

struct SaveFailure {
    std::string path;    // the file that could not be saved
    std::string folder;  // its folder
    std::string reason;  // why, in words ("Read-only file system", "No space left on device")
};

// Records that `path` could not be saved for `reason`.
void reportSaveFailure(const std::string& path, const std::string& reason);
// True when any save failed since the start (or the last reset).
bool anySaveFailed();
// The most recent failure, if any.
std::optional<SaveFailure> lastSaveFailure();
// Called (on the thread of the failed save) for the first failure of each folder and reason,
// after the stderr line. An empty function removes the listener.
void setSaveFailureListener(std::function<void(const SaveFailure&)> listener);
// Forgets every failure and the listener (tests).
void resetSaveFailures();

}  // namespace engine
