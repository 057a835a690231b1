#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/BackgroundWorker.h"
#include "engine/base/MainThreadQueue.h"

using namespace engine;

namespace {

// Runs the main-thread queue until no task is pending and nothing is queued.
void settle(MainThreadQueue& queue) {
    queue.waitForTasks();
    queue.drain();
}

}  // namespace

TEST(BackgroundWorker, RunsJobsInOrderOffTheMainThreadAndCompletesOnIt) {
    MainThreadQueue queue;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    std::vector<std::thread::id> workedOn;
    {
        BackgroundWorker worker(&queue);
        for (int i = 0; i < 3; ++i) {
            worker.submit(
                [i, &workedOn] {
                    workedOn.push_back(std::this_thread::get_id());
                    return i * 10;
                },
                [&order, mainThread](int result) {
                    EXPECT_EQ(std::this_thread::get_id(), mainThread);
                    order.push_back(std::to_string(result));
                });
        }
        settle(queue);
        EXPECT_EQ(queue.pendingTasks(), 0);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"0", "10", "20"}));
    ASSERT_EQ(workedOn.size(), 3u);
    for (const std::thread::id id : workedOn) EXPECT_NE(id, mainThread);
}

TEST(BackgroundWorker, CompletionsOfADestroyedWorkerAreDropped) {
    MainThreadQueue queue;
    bool completed = false, posted = false;
    {
        BackgroundWorker worker(&queue);
        worker.submit([] { return 1; }, [&](int) { completed = true; });
        worker.post([&] { posted = true; });
        queue.waitForTasks();  // the job ran and posted; nothing has run on the main thread yet
    }
    queue.drain();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(posted);
}

TEST(BackgroundWorker, DestroyingDropsJobsNotStartedAndBalancesTheTaskCount) {
    MainThreadQueue queue;
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> ran{0};
    auto held = std::make_shared<int>(0);  // held by every job behind the first
    auto worker = std::make_unique<BackgroundWorker>(&queue);
    worker->submit([&]() -> BackgroundWorker::Completion {
        started = true;
        while (!release) std::this_thread::yield();
        ++ran;
        return {};
    });
    for (int i = 0; i < 5; ++i) {
        worker->submit([&, held]() -> BackgroundWorker::Completion {
            ++ran;
            return {};
        });
    }
    EXPECT_EQ(queue.pendingTasks(), 6) << "every job counts as a task until it has ended";
    EXPECT_EQ(held.use_count(), 6);
    while (!started) std::this_thread::yield();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // Waits for the running job; the ones queued behind it are dropped, unless the worker took
    // some of them before the destructor did.
    worker.reset();
    releaser.join();
    EXPECT_GE(ran.load(), 1);
    EXPECT_EQ(queue.pendingTasks(), 0);
    EXPECT_EQ(held.use_count(), 1) << "dropped jobs are destroyed, not leaked";
}

TEST(BackgroundWorker, FinishRunsEveryJobAndCutsPausesShort) {
    MainThreadQueue queue;
    BackgroundWorker worker(&queue);
    std::vector<int> written;
    bool pausedFully = true;
    worker.run([&] { pausedFully = worker.pause(3600); });
    for (int i = 0; i < 3; ++i) worker.run([&, i] { written.push_back(i); });
    EXPECT_EQ(queue.pendingTasks(), 0) << "work without a completion is no task";
    worker.finish();  // would wait an hour if the pause were not cut short
    EXPECT_FALSE(pausedFully);
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));

    // The worker starts again after finishing; a pause nobody cuts short runs out.
    bool again = false;
    worker.run([&] { again = worker.pause(0.001); });
    worker.submit([] { return 7; }, [&](int v) { written.push_back(v); });
    settle(queue);
    EXPECT_TRUE(again);
    EXPECT_EQ(written.back(), 7);
}
