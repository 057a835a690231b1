/*
 * Runs queued jobs one at a time on a lazily started thread. submit(), run() and the destructor
 * share the job queue and the ending state with State::loop() under one mutex, and one condition
 * variable signals both new work and the end. Completions travel through the main-thread queue
 * wrapped by guarded(), which checks on arrival that the worker still exists.
 */
#include "engine/base/BackgroundWorker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {

// Shared by the worker, its thread and the completions it posted, so each may outlive the others.
struct BackgroundWorker::State {
    struct Entry {
        Job job;
        bool counted = false;  // a background task of the main-thread queue
    };
    // The loop treats both endings alike and leaves once the queue is empty; dropping differs in
    // that the destructor empties the queue first.
    enum class Ending { no, finishing, dropping };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> jobs;
    Ending ending = Ending::no;
    bool alive = true;  // main thread only

    static Completion guarded(std::weak_ptr<State> state, Completion completion) {
        return [state = std::move(state), completion = std::move(completion)] {
            // Holding the state keeps it valid even if the completion destroys the worker. Only
            // the main thread touches alive, so it needs no lock.
            std::shared_ptr<State> held = state.lock();
            if (held && held->alive) completion();
        };
    }

    void loop(MainThreadQueue* mainThread, std::weak_ptr<State> self) {
        for (;;) {
            Entry entry;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return ending != Ending::no || !jobs.empty(); });
                // An ending alone does not stop the loop: jobs still queued are run first.
                if (jobs.empty()) return;
                entry = std::move(jobs.front());
                jobs.pop_front();
            }
            Completion completion = entry.job();
            // Work from run() stops here, before mainThread is used, since that may be null.
            if (!entry.counted) continue;
            // Posted before the task ends, so the task count cannot drop while a completion is
            // still to be handed over.
            if (completion) mainThread->post(guarded(self, std::move(completion)));
            mainThread->endTask();
        }
    }
};

BackgroundWorker::BackgroundWorker(MainThreadQueue* mainThread)
    : m_mainThread(mainThread), m_state(std::make_shared<State>()) {}

BackgroundWorker::~BackgroundWorker() {
    m_state->alive = false;
    std::deque<State::Entry> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ending = State::Ending::dropping;
        dropped.swap(m_state->jobs);
    }
    m_state->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // Jobs that never started still count as tasks of their queue.
    for (const State::Entry& entry : dropped) {
        if (entry.counted) m_mainThread->endTask();
    }
}

void BackgroundWorker::start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread(&State::loop, m_state.get(), m_mainThread, std::weak_ptr(m_state));
}

void BackgroundWorker::submit(Job job) {
    if (!m_mainThread) {
        logAssert("BackgroundWorker::submit()", "a worker without a main-thread queue");
        return;
    }
    // Counted before the job is visible to the thread, so the matching endTask() cannot come
    // first.
    m_mainThread->beginTask();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back({std::move(job), true});
        start();
    }
    m_state->wake.notify_one();
}

void BackgroundWorker::run(std::function<void()> work) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back({[work = std::move(work)] {
                                     work();
                                     return Completion();
                                 },
                                 false});
        start();
    }
    m_state->wake.notify_one();
}

void BackgroundWorker::post(Completion completion) {
    if (!m_mainThread) {
        logAssert("BackgroundWorker::post()", "a worker without a main-thread queue");
        return;
    }
    m_mainThread->post(State::guarded(m_state, std::move(completion)));
}

void BackgroundWorker::finish() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ending = State::Ending::finishing;
    }
    m_state->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // Reset after the join, or a thread started by a later job would quit as soon as its queue ran
    // empty, and pause() would return false at once.
    std::lock_guard lock(m_state->mutex);
    m_state->ending = State::Ending::no;
}

bool BackgroundWorker::pause(double seconds) {
    std::unique_lock lock(m_state->mutex);
    // A wakeup for a newly queued job does not end the pause, because the predicate looks at the
    // ending alone.
    return !m_state->wake.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [this] { return m_state->ending != State::Ending::no; });
}

}  // namespace engine
