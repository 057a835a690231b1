/*
 * Runs the MIDI drums from a poll on the main thread. With voices in a JACK host, a poll first
 * keeps their kit current and then shows the notes they already sounded; hits waiting in the input
 * are instead given a mixer sample here and sent to the sink or the play surface. The port check
 * comes last and moves between two states, present and gone, through m_gone. playInJackHost has to
 * come before open, since the input chooses how to read a JACK port while opening it.
 */
#include "desktop/midi/MidiDrums.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "DrumKitTables.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "desktop/midi/DrumNoteMap.h"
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

void MidiDrums::playInJackHost(JackMidiHost& host) {
    m_voices = std::make_unique<JackMidiVoices>(m_audio);
    m_input.readJackIn(host, *m_voices);
}

void MidiDrums::poll() {
    if (m_voices) {
        publishKit();
        showCallbackNotes();
    }
    // The port check below stays outside this condition because a port that has gone is closed,
    // and only checkPort can open it again.
    if (m_input.isOpen()) playArrivedHits();
    checkPort();
}

void MidiDrums::publishKit() {
    m_voices->collect();
    if (!GameScene::findPlaySurface()) {
        // No pads to play: notes play nothing, as touches would.
        if (m_voices->kit()) m_voices->publish(nullptr);
        return;
    }
    // m_kitSounds is kept while there is no play surface, so when one returns with the same pad
    // count the kit is published again without loading. A null result is tried again at the next
    // poll.
    if (!m_kitSounds || m_kitSounds->padCount != currentPadCount()) {
        m_kitSounds = buildLiveKitSounds(m_audio);
        if (!m_kitSounds) return;
    }
    const std::array<float, LiveKit::kPads> volumes = storedPadVolumes();
    const LiveKit* current = m_voices->kit();
    // Sounds are compared by pointer and volumes by value, so a poll that finds nothing changed
    // publishes nothing. A new volume makes a new LiveKit that shares the old sounds.
    if (current && current->sounds == m_kitSounds && current->volumes == volumes) return;
    auto kit = std::make_unique<LiveKit>();
    kit->sounds = m_kitSounds;
    kit->volumes = volumes;
    m_voices->publish(std::move(kit));
}

void MidiDrums::showCallbackNotes() {
    GameLayer* surface = GameScene::findPlaySurface();
    CallbackNote n;
    while (m_voices->takePlayed(n)) {
        if (surface) surface->showPadFromInput(n.pad, {n.note, n.velocity}, n.sampleTime, n.volume);
        ++m_played;
        if (m_observer) {
            const double frameSeconds = static_cast<double>(n.frame) / m_audio.sampleRate();
            // The seconds come from the widened frame, but the hit's JACK frame is cut back to 32
            // bits: frame 4294967301 is passed on as 5.
            m_observer({{n.pad, velocityShare(n.velocity), n.note, n.velocity},
                        frameSeconds,
                        n.steadySeconds,
                        static_cast<int64_t>(static_cast<uint32_t>(n.frame))},
                       n.sampleTime);
        }
    }
}

void MidiDrums::playArrivedHits() {
    // This empties the input's list, so hits that find neither a surface nor a sink are dropped,
    // not played late.
    const std::vector<TimedPadHit> hits = m_input.takeHits();
    if (hits.empty()) return;
    GameLayer* surface = GameScene::findPlaySurface();
    const double rate = m_audio.sampleRate();
    const double seen = static_cast<double>(m_audio.mixPosition()) / rate;
    // Every hit of the batch informs the mapping before any is placed, so one batch keeps its
    // gaps.
    for (const TimedPadHit& h : hits) m_toSampleClock.observe(h.sourceSeconds, seen);
    for (const TimedPadHit& h : hits) {
        // Before the play surface exists a hit has nowhere to go.
        if (!surface && !m_sink) break;
        int64_t placed = 0;
        // The frame mapping may also answer false; such a hit is placed by its timestamp, like one
        // that carries no JACK frame. There, a place of 2.5 seconds at a rate of 48000 becomes
        // sample 120000.
        if (h.jackFrame < 0 || !m_frameMapping ||
            !m_frameMapping(static_cast<uint32_t>(h.jackFrame), placed)) {
            placed = std::llround(m_toSampleClock.place(h.sourceSeconds) * rate);
        }
        const int64_t sample = placed + m_audio.liveLatencyFrames();
        if (m_sink) {
            m_sink(h.hit.pad, h.hit.velocityShare, sample);
        } else {
            surface->playPadFromInput(h.hit.pad, {h.hit.note, h.hit.velocity}, sample);
        }
        ++m_played;
        if (m_observer) m_observer(h, sample);
    }
}

void MidiDrums::checkPort() {
    const double steady = steadyNow();
    if (steady < m_nextPortCheck) return;
    // Counted from now and not from the time that was due, so a long pause between polls leads to
    // one check, not several in a row.
    m_nextPortCheck = steady + kPortCheckSeconds;
    const std::string name = m_input.port().name;
    if (!m_gone) {
        if (m_input.portStillThere()) return;
        m_gone = true;
        tell("the MIDI port \"" + name +
                 "\" has gone; the kit plays on from touches and keys, and takes the port up "
                 "again when it is back",
             "MIDI port gone");
        // Closed now, it can be opened again as soon as it is back.
        m_input.close();
        return;
    }
    std::string error;
    // A failed attempt is not reported, since the port is simply still away; the next check tries
    // again.
    if (!m_input.reopen(error)) return;
    m_gone = false;
    // The port's clock starts anew, so its mapping onto the sample clock does.
    m_toSampleClock = MidiTimeMapper{1e-4};
    tell("the MIDI port \"" + name + "\" is back; playing drums from it again", "MIDI port back");
}

void MidiDrums::tell(const std::string& line, const std::string& prompt) {
    if (m_notice) {
        m_notice(line, prompt);
    } else {
        std::fprintf(stderr, "drumkit: %s\n", line.c_str());
    }
}

}  // namespace desktop::midi
