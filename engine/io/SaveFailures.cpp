/*
 * Keeps one process-wide record of failed saves, shared by these functions under a single mutex. A
 * report updates the record while locked, then prints and calls the listener once the lock is
 * released. That order lets a listener call back into these functions without deadlocking.
 */
#include "engine/io/SaveFailures.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> said;  // folder, reason
    std::optional<SaveFailure> last;
    std::function<void(const SaveFailure&)> listener;
};

State& state() {
    static State instance;
    return instance;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A bare name such as "a.xml" gives ".", "/a.xml" gives "/", and "/x/a.xml" gives "/x".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void reportSaveFailure(const std::string& path, const std::string& reason) {
    State& s = state();
    SaveFailure failure{path, folderOf(path), reason};
    std::function<void(const SaveFailure&)> listener;
    {
        std::lock_guard lock(s.mutex);
        s.last = failure;
        // A repeated pair stops here, but the latest failure was already replaced above, so its
        // path stays current.
        if (!s.said.insert({failure.folder, reason}).second) return;
        // Copied under the lock, so replacing the listener meanwhile cannot destroy the one about
        // to run.
        listener = s.listener;
    }
    std::fprintf(stderr, "drumkit: cannot save in the folder \"%s\": %s (\"%s\" was not saved)\n",
                 failure.folder.c_str(), reason.c_str(), path.c_str());
    if (listener) listener(failure);
}

bool anySaveFailed() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.last.has_value();
}

std::optional<SaveFailure> lastSaveFailure() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.last;
}

void setSaveFailureListener(std::function<void(const SaveFailure&)> listener) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.listener = std::move(listener);
}

void resetSaveFailures() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.said.clear();
    s.last.reset();
    s.listener = nullptr;
}

}  // namespace engine
