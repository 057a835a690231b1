#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Work handed to the main thread by loader threads, run by the frame loop in the order it was
// posted. It also counts background tasks still running, so a headless loop can wait for them
// instead of letting virtual time run ahead.

namespace engine {

class MainThreadQueue {
  public:
    // Any thread: queues a function for the main thread.
    void post(std::function<void()> work);
    // Main thread: runs everything queued so far.
    void drain();
    // Main thread: a background task starts; it will post its completion.
    void beginTask();
    // Any thread: a background task has posted its completion.
    void endTask();
    int pendingTasks() const;
    // True when work is queued and not yet run.
    bool hasWork() const;
    // Main thread: blocks until no background task is running (headless determinism).
    void waitForTasks();

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    int m_pendingTasks = 0;
};

}  // namespace engine
