/*
 * Guards the queue and the task count with one mutex, and runs the queued functions outside it so
 * that they may call back into the queue.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
    m_changed.notify_all();
}

void MainThreadQueue::drain() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(m_mutex);
        // Work posted by a running item lands in the emptied m_work and waits for the next
        // drain().
        work.swap(m_work);
    }
    for (auto& item : work) item();
}

void MainThreadQueue::beginTask() {
    std::lock_guard lock(m_mutex);
    ++m_pendingTasks;
}

void MainThreadQueue::endTask() {
    std::lock_guard lock(m_mutex);
    --m_pendingTasks;
    m_changed.notify_all();
}

bool MainThreadQueue::hasWork() const {
    std::lock_guard lock(m_mutex);
    return !m_work.empty();
}

int MainThreadQueue::pendingTasks() const {
    std::lock_guard lock(m_mutex);
    return m_pendingTasks;
}

void MainThreadQueue::waitForTasks() {
    std::unique_lock lock(m_mutex);
    // Waits for the count only: completions already posted are still queued when this returns and
    // need a drain().
    m_changed.wait(lock, [this] { return m_pendingTasks <= 0; });
}

}  // namespace engine
