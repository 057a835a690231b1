/*
 * Checks named timers, one-shot timers and per-frame updates by running the engine for a set
 * number of frames or seconds and counting the callbacks. A timer belongs to a node and is known
 * by its name, which is what unschedule takes. An interval of 0 means a call every frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/HeadlessEngine.h"

using namespace engine;

class SchedulerTest : public ::testing::Test {
  protected:
    HeadlessEngine engine;
    Scene* scene = engine.stage();
};

TEST_F(SchedulerTest, IntervalCallbackFirstFiresOneIntervalAfterScheduling) {
    std::vector<double> times;
    scene->schedule([&](float) { times.push_back(engine.clock.nowSeconds()); }, 0.5f, "tick");
    const double start = engine.clock.nowSeconds();
    // Calls are due at 0.5, 1.0, 1.5 and 2.0 s; the extra 0.01 s keeps the fourth clear of the
    // edge.
    engine.loop.runSeconds(2.01);
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i] - start, 0.5 * (i + 1), 1e-6);
}

TEST_F(SchedulerTest, FrameIntervalTimerRunsEveryFrame) {
    int calls = 0;
    // An interval as long as a frame is an edge case: rounding in either one must not make the
    // timer skip frames.
    scene->schedule([&](float) { ++calls; }, 1.0f / 60.0f, "clock");
    engine.loop.runFrames(120);
    EXPECT_EQ(calls, 120);
}

TEST_F(SchedulerTest, UnscheduleOneKeepsTheOthers) {
    int a = 0, b = 0;
    scene->schedule([&](float) { ++a; }, 0, "a");
    scene->schedule([&](float) { ++b; }, 0, "b");
    engine.loop.runFrames(3);
    scene->unschedule("a");
    engine.loop.runFrames(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
    EXPECT_FALSE(scene->isScheduled("a"));
    EXPECT_TRUE(scene->isScheduled("b"));
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideACallbackStopsEverything) {
    int a = 0, b = 0;
    scene->schedule(
        [&](float) {
            ++a;
            // Drops the running timer along with the rest, so the scheduler must cope with its
            // timers changing in the middle of a frame.
            scene->unscheduleAllCallbacks();
        },
        0, "a");
    scene->schedule([&](float) { ++b; }, 0, "b");
    engine.loop.runFrames(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);  // b comes after a in the same frame and was unscheduled first
}

TEST_F(SchedulerTest, ScheduleOnceRunsOnce) {
    int calls = 0;
    scene->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
    engine.loop.runFrames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, PerFrameUpdateStopsWhenTheNodeLeavesTheStage) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* counter = createNode<Counter>();
    RefPtr<Counter> keep(counter);
    scene->addChild(counter);
    counter->scheduleUpdate();
    engine.loop.runFrames(4);
    // Passing false keeps the update scheduled but idle: back on stage it resumes without another
    // scheduleUpdate, giving 4 + 0 + 2 = 6.
    counter->removeFromParent(false);
    engine.loop.runFrames(4);
    EXPECT_EQ(counter->updates, 4);
    scene->addChild(counter);
    engine.loop.runFrames(2);
    EXPECT_EQ(counter->updates, 6);
}
