#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// A bounded lock-free queue for exactly one producer thread and one consumer thread. All slots
// are allocated by the constructor; push and pop never allocate, lock or block. A slot's value
// is moved in and moved out, so a popped shared_ptr leaves a null behind and the queue itself
// never drops a reference.

namespace engine {

template <typename T>
class SpscQueue {
  public:
    // Capacity is rounded up to a power of two. Any thread, before the queue is shared.
    explicit SpscQueue(std::size_t capacity) {
        std::size_t size = 1;
        while (size < capacity) size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer thread: moves the value in and returns true, or returns false and leaves the
    // value untouched when the queue is full.
    bool tryPush(T& value) {
        const uint64_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_headCache >= m_slots.size()) {
            m_headCache = m_head.load(std::memory_order_acquire);
            if (tail - m_headCache >= m_slots.size()) return false;
        }
        m_slots[tail & m_mask] = std::move(value);
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool tryPush(T&& value) { return tryPush(value); }

    // Consumer thread: moves the oldest value into `out` and returns true, or returns false
    // when the queue is empty. `out` should be empty: its old value is overwritten here.
    bool tryPop(T& out) {
        const uint64_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tailCache) {
            m_tailCache = m_tail.load(std::memory_order_acquire);
            if (head == m_tailCache) return false;
        }
        out = std::move(m_slots[head & m_mask]);
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Any thread: the number of values the queue can hold.
    std::size_t capacity() const { return m_slots.size(); }
    // Any thread: a snapshot of the number of values waiting.
    std::size_t sizeApprox() const {
        return static_cast<std::size_t>(m_tail.load(std::memory_order_acquire) -
                                        m_head.load(std::memory_order_acquire));
    }

  private:
    static constexpr std::size_t kLine = 64;

    std::vector<T> m_slots;
    std::size_t m_mask = 0;
    alignas(kLine) std::atomic<uint64_t> m_head{0};  // written by the consumer
    uint64_t m_tailCache = 0;                        // consumer's copy of m_tail
    alignas(kLine) std::atomic<uint64_t> m_tail{0};  // written by the producer
    uint64_t m_headCache = 0;                        // producer's copy of m_head
};

}  // namespace engine
