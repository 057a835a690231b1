#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "desktop/midi/DrumMidiFilter.h"
#include "desktop/midi/JackMidiHost.h"
#include "desktop/midi/LiveKit.h"
#include "desktop/midi/MidiMessage.h"
#include "engine/audio/PublishedSnapshot.h"
#include "engine/audio/SpscQueue.h"

namespace engine {
class AudioEngine;
}

// Drum notes played in the JACK process call that reads them: each note-on on the chosen
// channel that a pad of the kit answers to starts its pad's sound at the note's own frame of
// the period about to be rendered, with the velocity's layer, the pad's take in turn and the
// pad's volume, from the kit the main thread published last (nothing plays while there is
// none). What was played goes to the main thread through a lock-free queue, with the sample it
// starts on, for the bounce, the recording and the log; a waker thread is told, so a window
// that rests takes it at once. The process call allocates, locks and logs nothing.

namespace desktop::midi {

// A note the process call played.
struct CallbackNote {
    int pad = 0;
    int note = 0;
    int velocity = 0;
    float volume = 1.0f;       // the pad's volume it sounded at
    int64_t sampleTime = 0;    // its first frame on the mixer's clock
    uint64_t frame = 0;        // its JACK frame, widened past JACK's 32 bits
    double steadySeconds = 0;  // when the process call read it, on std::chrono::steady_clock
};

class JackMidiVoices final : public JackPeriodReader {
  public:
    static constexpr std::size_t kQueueCapacity = 1024;

    explicit JackMidiVoices(engine::AudioEngine& audio);
    ~JackMidiVoices() override;

    // Main thread, while no process call reads: the channel (0 to 15, or kAllChannels), and
    // the parser's running status forgotten (a port opened anew).
    void restart(int channel);
    // Main thread: the kit the next process calls play from (null: they play nothing).
    void publish(std::unique_ptr<const LiveKit> kit);
    const LiveKit* kit() const { return m_kit.current(); }
    // Main thread: frees the kits replaced that no process call holds any more.
    void collect() { m_kit.collect(); }
    // Main thread: the next note played, oldest first; false when there is none.
    bool takePlayed(CallbackNote& note) { return m_played.tryPop(note); }
    // Any thread: MIDI messages read, notes the kit had no pad or sound for (or that came while
    // no kit was published), notes played whose report the full queue lost.
    long receivedMessages() const { return m_received.load(std::memory_order_relaxed); }
    long unplayedNotes() const { return m_unplayed.load(std::memory_order_relaxed); }
    long lostReports() const { return m_lostReports.load(std::memory_order_relaxed); }
    // Called on the waker's thread (never the process call's) after notes were played.
    void setArrivalNotifier(void (*notify)()) { m_notify.store(notify); }

    void readPeriod(void* midiBuffer, uint32_t frameCount, uint32_t firstFrame) override;

  private:
    void play(const LiveKit& kit, const NoteEvent& note, uint32_t offset, uint64_t frame,
              double steady);

    engine::AudioEngine& m_audio;
    engine::PublishedSnapshot<LiveKit> m_kit;
    engine::SpscQueue<CallbackNote> m_played{kQueueCapacity};
    std::atomic<int> m_channel{kDrumChannel};
    std::atomic<long> m_received{0};
    std::atomic<long> m_unplayed{0};
    std::atomic<long> m_lostReports{0};
    std::atomic<void (*)()> m_notify{nullptr};
    // Process thread only.
    MidiParser m_parser;
    std::array<uint32_t, LiveKit::kPads> m_takes{};  // hits of each pad, for its takes in turn
    uint64_t m_frameBase = 0;
    uint32_t m_lastFrame = 0;
    bool m_sawFrame = false;
    // The waker: a thread that waits on a semaphore the process call posts.
    struct Waker;
    std::unique_ptr<Waker> m_waker;
};

}  // namespace desktop::midi
