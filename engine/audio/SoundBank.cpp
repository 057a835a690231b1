/*
 * Loads sounds by name and remembers the outcome, failures included. prefetch() resolves paths on
 * the calling thread, then lets workers fulfil one promise per sound; find() later takes that
 * future, or loads the file itself, and moves the result into m_sounds. Tags are handed out by
 * find() alone.
 */
#include "engine/audio/SoundBank.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/audio/SoundLoader.h"

namespace engine {

void SoundBank::setPathResolver(std::function<std::string(const std::string&)> resolver) {
    m_resolvePath = std::move(resolver);
}

std::string SoundBank::pathOf(const std::string& name) const {
    const std::string path = m_resolvePath ? m_resolvePath(name) : name;
    return path.empty() ? name : path;
}

std::shared_ptr<const Sound> SoundBank::find(const std::string& name, bool retryFailed) {
    auto found = m_sounds.find(name);
    if (found != m_sounds.end() && (found->second.sound || !retryFailed)) {
        return found->second.sound;
    }
    std::shared_ptr<const Sound> sound;
    if (auto ahead = m_prefetched.find(name); ahead != m_prefetched.end()) {
        // Blocks until the worker has finished this sound, so a file being decoded ahead is not
        // decoded twice.
        sound = ahead->second.get();
        m_prefetched.erase(ahead);
    } else {
        sound = loadSound(pathOf(name), m_sampleRate);
    }
    // A retried failure already has an entry and keeps its tag; only a new name extends m_names.
    if (found == m_sounds.end()) {
        const auto tag = static_cast<uint32_t>(m_names.size());
        m_names.push_back(name);
        found = m_sounds.emplace(name, Entry{nullptr, tag}).first;
    }
    found->second.sound = sound;
    return sound;
}

uint32_t SoundBank::tagOf(const std::string& name) const {
    auto found = m_sounds.find(name);
    return found == m_sounds.end() ? 0 : found->second.tag;
}

void SoundBank::prefetch(const std::vector<std::string>& names) {
    struct Job {
        std::string path;
        std::promise<std::shared_ptr<const Sound>> result;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const std::string& name : names) {
        if (m_prefetched.count(name)) continue;
        if (auto found = m_sounds.find(name); found != m_sounds.end() && found->second.sound)
            continue;
        jobs->push_back({pathOf(name), {}});
        // Registered at once, so a name repeated in the list is skipped. The future stays valid
        // when the vector grows and moves its promise.
        m_prefetched.emplace(name, jobs->back().result.get_future().share());
    }
    if (jobs->empty()) return;
    auto next = std::make_shared<std::atomic<size_t>>(0);
    // hardware_concurrency() may return 0, hence the floor of 1; 3 jobs on 16 hardware threads get
    // min(3, 8) = 3 workers.
    const size_t workers = std::min<size_t>(
        jobs->size(), std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    for (size_t w = 0; w < workers; ++w) {
        m_prefetchWorkers.push_back(
            std::async(std::launch::async, [jobs, next, rate = m_sampleRate] {
                // The atomic increment gives each index to one worker, so jobs need no lock.
                for (size_t i = (*next)++; i < jobs->size(); i = (*next)++) {
                    Job& job = (*jobs)[i];
                    job.result.set_value(loadSound(job.path, rate));
                }
            }));
    }
}

}  // namespace engine
