#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Sound.h"

// The decoded sound effects by name, at the mixer's rate, each with a small number (its tag) that
// start commands and the start log carry instead of the name. A sound is decoded once, on first
// use or ahead of it on worker threads; a sound that cannot be loaded is remembered as missing,
// so it is logged once rather than at every hit. Main thread only.

namespace engine {

class SoundBank {
  public:
    explicit SoundBank(int sampleRate) : m_sampleRate(sampleRate) {}
    // Waits for the decodes started ahead.
    ~SoundBank() = default;
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Sets how a sound name such as "kick.ogg" becomes a file path; by default the name is the
    // path.
    void setPathResolver(std::function<std::string(const std::string&)> resolver);
    // The named sound, decoding it now (or taking what a prefetch decoded) unless it is known;
    // nullptr when it cannot be loaded. A known failure is tried again only with `retryFailed`.
    std::shared_ptr<const Sound> find(const std::string& name, bool retryFailed);
    // Starts decoding the named sounds on worker threads, several at once, and returns at once.
    void prefetch(const std::vector<std::string>& names);
    // The tag of a sound find() has seen.
    uint32_t tagOf(const std::string& name) const;
    // The name of a tag.
    const std::string& nameOf(uint32_t tag) const { return m_names[tag]; }

  private:
    std::string pathOf(const std::string& name) const;

    struct Entry {
        std::shared_ptr<const Sound> sound;  // null if loading failed
        uint32_t tag = 0;                    // index into m_names
    };
    const int m_sampleRate;
    std::function<std::string(const std::string&)> m_resolvePath;
    std::unordered_map<std::string, Entry> m_sounds;
    std::vector<std::string> m_names;
    // Sounds being decoded ahead, by name, and the workers decoding them (declared last: they
    // finish before anything else goes).
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const Sound>>> m_prefetched;
    std::vector<std::future<void>> m_prefetchWorkers;
};

}  // namespace engine
