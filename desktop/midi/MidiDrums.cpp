#include "desktop/midi/MidiDrums.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "GameLayer.h"
#include "GameScene.h"
#include "engine/audio/AudioEngine.h"

namespace desktop::midi {

namespace {

constexpr double kPortCheckSeconds = 1.0;

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool MidiDrums::open(const std::string& nameFragment, int channel, std::string& error) {
    if (!m_input.open(nameFragment, channel, error)) return false;
    std::fprintf(stderr, "drumkit: playing drums from the MIDI port \"%s\" (%s)\n",
                 m_input.port().name.c_str(), m_input.port().api.c_str());
    m_nextPortCheck = steadyNow() + kPortCheckSeconds;
    return true;
}

void MidiDrums::poll() {
    if (!m_input.isOpen()) return;
    const std::vector<TimedPadHit> hits = m_input.takeHits();
    if (!hits.empty()) {
        GameLayer* surface = GameScene::findPlaySurface();
        const double rate = m_audio.sampleRate();
        const double seen = static_cast<double>(m_audio.mixPosition()) / rate;
        // Every hit of the batch informs the mapping before any is placed, so one batch keeps
        // its gaps.
        for (const TimedPadHit& h : hits) m_toSampleClock.observe(h.sourceSeconds, seen);
        for (const TimedPadHit& h : hits) {
            // Before the play surface exists a hit has nowhere to go.
            if (!surface && !m_sink) break;
            int64_t placed = 0;
            if (h.jackFrame < 0 || !m_frameMapping ||
                !m_frameMapping(static_cast<uint32_t>(h.jackFrame), placed)) {
                placed = std::llround(m_toSampleClock.place(h.sourceSeconds) * rate);
            }
            const int64_t sample = placed + m_audio.liveLatencyFrames();
            if (m_sink) {
                m_sink(h.hit.pad, h.hit.velocityShare, sample);
            } else {
                surface->playPadFromInput(h.hit.pad, h.hit.velocityShare, sample);
            }
            ++m_played;
            if (m_observer) m_observer(h, sample);
        }
    }
    const double steady = steadyNow();
    if (!m_reportedGone && steady >= m_nextPortCheck) {
        m_nextPortCheck = steady + kPortCheckSeconds;
        if (!m_input.portStillThere()) {
            m_reportedGone = true;
            std::fprintf(stderr,
                         "drumkit: the MIDI port \"%s\" has gone; the kit plays on from touches "
                         "and keys\n",
                         m_input.port().name.c_str());
        }
    }
}

}  // namespace desktop::midi
