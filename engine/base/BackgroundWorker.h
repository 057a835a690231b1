#pragma once

#include <functional>
#include <memory>
#include <thread>

// One thread of a service's own that runs jobs in the order they were handed over: the texture
// cache's decoder, the animation loader, the take journal's writer. A job may hand a completion
// back to the main thread; completions that arrive after the worker was destroyed are dropped,
// so they may use the worker's owner freely. The thread starts with the first job.
// Main thread only, except where noted.

namespace engine {

class MainThreadQueue;

class BackgroundWorker {
  public:
    // What a job hands back to the main thread; empty for nothing.
    using Completion = std::function<void()>;
    // Runs on the worker thread.
    using Job = std::function<Completion()>;

    // Completions go through `mainThread`, which must outlive the worker; without one, jobs
    // cannot hand anything back.
    explicit BackgroundWorker(MainThreadQueue* mainThread = nullptr);
    // Waits for the job that is running; jobs not started and completions not yet run are
    // dropped, here, on the main thread.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Runs `job` on the worker and its completion on the main thread, at the frame after the job
    // ends. From submit until the completion is posted the job counts as a background task of the
    // main-thread queue, so a headless frame loop waits for it.
    void submit(Job job);
    // `work()` on the worker, then `done(result)` on the main thread.
    template <class Work, class Done>
    void submit(Work work, Done done) {
        submit([work = std::move(work), done = std::move(done)]() mutable -> Completion {
            // std::function needs a copyable closure; the result travels in a shared_ptr.
            auto result = std::make_shared<decltype(work())>(work());
            return [done, result] { done(std::move(*result)); };
        });
    }
    // Runs `work` on the worker with nothing handed back; it does not count as a task.
    void run(std::function<void()> work);
    // Posts `completion` to the main thread under the same guard as the jobs' completions: it is
    // dropped if the worker is destroyed before the frame that would run it.
    void post(Completion completion);

    // Lets every job handed over run (pauses end at once), then stops the thread. A later job
    // starts it again.
    void finish();
    // Worker thread, inside a job: waits `seconds`, or less when finish() or the destructor asks
    // the worker to end. Returns false when it was cut short.
    bool pause(double seconds);

  private:
    struct State;
    void start();

    MainThreadQueue* m_mainThread;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace engine
