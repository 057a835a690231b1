#include "desktop/SoundServerReconnect.h"

#include <chrono>
#include <string>

#include "desktop/SoundServerOutput.h"
#include "engine/audio/AudioEngine.h"

namespace desktop {

namespace {

constexpr double kCheckSeconds = 1.0;

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void SoundServerReconnect::poll() {
    const double now = steadyNow();
    if (now < m_nextCheck) return;
    m_nextCheck = now + kCheckSeconds;
    if (!m_gone) {
        if (!m_output.serverGone()) return;
        m_gone = true;
        const std::string name = m_output.serverName();
        m_notice("the " + name + " server has gone: no sound; trying to reconnect every second",
                 name + " server gone: no sound");
    }
    std::string error;
    if (!m_output.reconnect(error)) return;
    m_gone = false;
    // Hits played while the server was gone were placed on a clock that ran on without the
    // mixer: they must not all sound late now.
    m_audio.stopAllEffects();
    const std::string name = m_output.serverName();
    m_notice("the " + name + " server is back: the kit plays through it again",
             name + " server back");
}

}  // namespace desktop
