#pragma once

#include <utility>
#include <vector>

#include "HostActivity.h"
#include "engine/runtime/HostMethodRegistry.h"

// The methods one host puts in the app's host method table, each removed again when the host
// goes. Main thread only.

namespace desktop {

class MusicPlayer;

class HostMethods {
  public:
    // `registry` must outlive this.
    explicit HostMethods(engine::HostMethodRegistry& registry) : m_registry(registry) {}
    ~HostMethods();
    HostMethods(const HostMethods&) = delete;
    HostMethods& operator=(const HostMethods&) = delete;

    // Adds (or replaces) the host activity's method `name` of `signature`; a method the registry
    // refuses (it logs why) is not added.
    template <typename Function>
    void add(const char* name, const char* signature, Function function) {
        if (m_registry.add(kHostActivityClassPath, name, signature, std::move(function)))
            m_added.emplace_back(name, signature);
    }

  private:
    engine::HostMethodRegistry& m_registry;
    std::vector<std::pair<const char*, const char*>> m_added;  // name, signature
};

// The methods every host answers alike: no advert, no gifts, and the music player's
// ("initPlayerWithURL", "playMusic" ... "getCurMusicURL") on `player`, which must outlive them.
void addSharedMethods(HostMethods& methods, MusicPlayer& player);

}  // namespace desktop
