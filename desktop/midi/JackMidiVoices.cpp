/*
 * Plays MIDI notes in the same process call that delivers them. readPeriod widens the frame
 * counter, parses the messages and hands note-ons on the chosen channel to play, which picks a
 * voice from the published kit, starts it at the note's offset and queues a report of it. After a
 * period with notes a semaphore is posted, and a helper thread calls the wake function, so the
 * real-time thread never makes that call itself.
 */
#include "desktop/midi/JackMidiVoices.h"

#include <jack/midiport.h>
#include <semaphore.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioEngine.h"

namespace desktop::midi {

// sem_post is a single atomic operation with a wake-up, safe in a real-time thread, where
// waking the window through its event queue (which locks) is not.
struct JackMidiVoices::Waker {
    explicit Waker(std::atomic<void (*)()>& notify) : m_notify(notify) {
        sem_init(&m_posted, 0, 0);
        m_thread = std::thread([this] {
            while (true) {
                // sem_wait also returns non-zero when a signal interrupts it, so it is repeated
                // until a post is really taken.
                while (sem_wait(&m_posted) != 0) {
                }
                if (m_stopping.load()) return;
                if (void (*wake)() = m_notify.load()) wake();
            }
        });
    }
    ~Waker() {
        // The flag is set before the post, so the woken thread sees it and returns; the semaphore
        // is destroyed only after the join, when nothing waits on it.
        m_stopping = true;
        sem_post(&m_posted);
        m_thread.join();
        sem_destroy(&m_posted);
    }
    void post() { sem_post(&m_posted); }

    std::atomic<void (*)()>& m_notify;
    sem_t m_posted;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

JackMidiVoices::JackMidiVoices(engine::AudioEngine& audio)
    : m_audio(audio), m_waker(std::make_unique<Waker>(m_notify)) {}

JackMidiVoices::~JackMidiVoices() = default;

// Clears state that readPeriod uses without a lock, so it must not run during a period.
void JackMidiVoices::restart(int channel) {
    m_channel = channel;
    m_parser.reset();
    m_sawFrame = false;
    m_frameBase = 0;
}

void JackMidiVoices::publish(std::unique_ptr<const LiveKit> kit) {
    m_kit.publish(std::move(kit));
}

void JackMidiVoices::readPeriod(void* midiBuffer, uint32_t frameCount, uint32_t firstFrame) {
    if (m_sawFrame && firstFrame < m_lastFrame) m_frameBase += uint64_t{1} << 32;
    m_lastFrame = firstFrame;
    m_sawFrame = true;
    const uint32_t count = jack_midi_get_event_count(midiBuffer);
    if (count == 0) return;
    engine::PublishedSnapshot<LiveKit>::Reading reading(m_kit);
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const int channel = m_channel.load(std::memory_order_relaxed);
    bool played = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midiBuffer, i) != 0) continue;
        m_received.fetch_add(1, std::memory_order_relaxed);
        // Keeps the start inside the period: with 256 frames, a time of 300 becomes 255.
        const uint32_t offset = std::min(event.time, frameCount - 1);
        m_parser.parseEach(event.buffer, event.size, [&](const NoteEvent& note) {
            if (note.kind != NoteKind::on) return;
            if (channel != kAllChannels && note.channel != channel) return;
            if (!reading.get()) {
                m_unplayed.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            play(*reading.get(), note, offset, m_frameBase + firstFrame + offset, steady);
            played = true;
        });
    }
    // One post however many notes came, and after the loop, so their reports are queued before it.
    if (played) m_waker->post();
}

void JackMidiVoices::play(const LiveKit& kit, const NoteEvent& note, uint32_t offset,
                          uint64_t frame, double steady) {
    const LiveKitSounds& sounds = *kit.sounds;
    // The masks keep both indexes within 0 to 127.
    const LiveKitSounds::Note& entry = sounds.notes[static_cast<size_t>(note.note & 127)];
    const LiveKitSounds::Takes& takes = entry.byVelocity[static_cast<size_t>(note.velocity & 127)];
    if (entry.pad < 0 || takes.count == 0) {
        m_unplayed.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const auto pad = static_cast<size_t>(entry.pad);
    // The counter belongs to the pad and steps through the takes in turn: with first 12, count 3
    // and the counter at 4, the voice is 12 + 4 % 3 = 13.
    const LiveKitSounds::Voice& voice = sounds.voices[takes.first + m_takes[pad]++ % takes.count];
    const float volume = kit.volumes[pad];
    const int64_t sample = m_audio.playPreparedInCallback(
        sounds.effects[voice.effect], volume * voice.gain, static_cast<int>(offset));
    if (sample == engine::AudioEngine::kNotPlayed) {
        m_unplayed.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    CallbackNote played{entry.pad, note.note, note.velocity, volume, sample, frame, steady};
    // A failed push loses only the report; the sound has already been started.
    if (!m_played.tryPush(played)) m_lostReports.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace desktop::midi
