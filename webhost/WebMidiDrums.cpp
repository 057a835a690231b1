/*
 * Turns one MIDI message into pad hits that share a single sample time and gives them to the sink
 * if one is set, otherwise to the play surface.
 */
#include "webhost/WebMidiDrums.h"

#include <cmath>

#include "GameLayer.h"
#include "GameScene.h"
#include "engine/audio/AudioEngine.h"

namespace webhost {

void WebMidiDrums::receive(const uint8_t* bytes, size_t size, double timestampSeconds) {
    const std::vector<desktop::midi::PadHit> hits = m_filter.hits(bytes, size);
    if (hits.empty()) return;
    const double rate = m_audio.sampleRate();
    // The mapper sees this message's delay before it places the same timestamp.
    m_toSampleClock.observe(timestampSeconds, static_cast<double>(m_audio.mixPosition()) / rate);
    // At 48000 Hz, a place of 2.5 s and a latency of 480 frames give 120000 + 480 = 120480.
    const int64_t sample =
        std::llround(m_toSampleClock.place(timestampSeconds) * rate) + m_audio.liveLatencyFrames();
    GameLayer* surface = m_sink ? nullptr : GameScene::findPlaySurface();
    // Before the play surface exists a hit has nowhere to go.
    if (!m_sink && !surface) return;
    for (const desktop::midi::PadHit& hit : hits) {
        if (m_sink) {
            m_sink(hit, sample);
        } else {
            surface->playPadFromInput(hit.pad, {hit.note, hit.velocity}, sample);
        }
        // Hits dropped for want of a surface are neither counted nor observed.
        ++m_played;
        if (m_observer) m_observer(hit, sample);
    }
}

}  // namespace webhost
