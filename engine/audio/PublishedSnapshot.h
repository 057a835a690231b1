#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An immutable value that the main thread publishes and the audio thread reads, lock-free: the
// main thread swaps in a new one whenever what it describes changes; the audio thread reads the
// one current when its callback begins and may keep reading it until the callback ends. A value
// that has been replaced is freed on the main thread, once no callback that could have read it
// is running; the audio thread never frees, allocates or waits.
//
//   main:  snapshot.publish(std::make_unique<const Kit>(...));  snapshot.collect();
//   audio: PublishedSnapshot<Kit>::Reading reading(snapshot);
//          if (const Kit* kit = reading.get()) ...

namespace engine {

template <typename T>
class PublishedSnapshot {
  public:
    PublishedSnapshot() = default;
    // Only once no callback reads it.
    ~PublishedSnapshot() {
        delete m_current.load(std::memory_order_relaxed);
        m_retired.clear();
    }
    PublishedSnapshot(const PublishedSnapshot&) = delete;
    PublishedSnapshot& operator=(const PublishedSnapshot&) = delete;

    // Main thread: makes `value` (or nothing, for a null one) the one callbacks read from now
    // on, and frees what has been replaced and is no longer read.
    void publish(std::unique_ptr<const T> value) {
        const T* old = m_current.exchange(value.release(), std::memory_order_seq_cst);
        // A callback that began before this count was read may still hold `old`.
        const uint64_t begun = m_begun.load(std::memory_order_seq_cst);
        if (old) m_retired.push_back({begun, std::unique_ptr<const T>(old)});
        collect();
    }
    // Main thread: frees the replaced values no callback can hold any more.
    void collect() {
        const uint64_t ended = m_ended.load(std::memory_order_acquire);
        std::erase_if(m_retired, [ended](const Retired& r) { return r.begunBefore <= ended; });
    }
    // Main thread: the value published last (null before the first).
    const T* current() const { return m_current.load(std::memory_order_relaxed); }
    // Main thread: replaced values still waiting to be freed.
    std::size_t retiredCount() const { return m_retired.size(); }

    // Audio thread: reads the current value for the length of one callback.
    class Reading {
      public:
        explicit Reading(PublishedSnapshot& snapshot) : m_snapshot(snapshot) {
            m_snapshot.m_begun.fetch_add(1, std::memory_order_seq_cst);
            m_value = m_snapshot.m_current.load(std::memory_order_seq_cst);
        }
        ~Reading() { m_snapshot.m_ended.fetch_add(1, std::memory_order_release); }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        const T* get() const { return m_value; }

      private:
        PublishedSnapshot& m_snapshot;
        const T* m_value = nullptr;
    };

  private:
    struct Retired {
        uint64_t begunBefore;  // callbacks begun when it was replaced
        std::unique_ptr<const T> value;
    };
    std::atomic<const T*> m_current{nullptr};
    std::atomic<uint64_t> m_begun{0};  // audio thread: callbacks begun
    std::atomic<uint64_t> m_ended{0};  // audio thread: callbacks ended
    std::vector<Retired> m_retired;    // main thread
};

}  // namespace engine
