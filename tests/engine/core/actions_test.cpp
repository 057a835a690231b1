/*
 * Checks what actions do to a node as time passes, using a headless engine whose loop is stepped
 * by hand. Frames come every 1/60 s, so a number of frames stands for a time: 15 frames are 0.25
 * s. The fixture puts one node on a stage scene; the tests give it actions, step the loop, and
 * then read the node's properties or count callbacks. Starting an action changes nothing by
 * itself, since progress is made only while frames run.
 */
#include "engine/action/Actions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/action/Easing.h"
#include "support/HeadlessEngine.h"

using namespace engine;

// The curves are t^rate on the way in and t^(1/rate) on the way out. For t = 0.25 and rate 3 that
// is 0.25^3 = 0.015625 and the cube root of 0.25, about 0.62996. Both ends stay fixed at 0 and 1.
TEST(Easing, RateCurvesFollowPowerLaws) {
    struct Case {
        float t, rate, in, out;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 0.0f, 0.0f},         {1.0f, 2.0f, 1.0f, 1.0f},
        {0.5f, 2.0f, 0.25f, 0.70710678f}, {0.5f, 0.5f, 0.70710678f, 0.25f},
        {0.8f, 0.8f, 0.83657f, 0.75659f}, {0.25f, 3.0f, 0.015625f, 0.62996f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(easing::rateIn(c.t, c.rate), c.in, 1e-4) << c.t << " " << c.rate;
        EXPECT_NEAR(easing::rateOut(c.t, c.rate), c.out, 1e-4) << c.t << " " << c.rate;
    }
}

class ActionsTest : public ::testing::Test {
  protected:
    HeadlessEngine engine;
    // Members are initialised in the order of declaration, so engine must stay above scene, whose
    // initialiser calls it.
    Scene* scene = engine.stage();
    Node* node = nullptr;
    void SetUp() override {
        node = Node::create();
        // From here on the scene keeps the node alive; the node pointer itself owns nothing.
        scene->addChild(node);
    }
    void frames(int n) { engine.loop.runFrames(n); }
};

TEST_F(ActionsTest, MoveToReachesTargetExactlyAtItsDuration) {
    node->setPosition(0, 0);
    node->runAction(MoveTo::create(0.5f, {300, 60}));
    frames(15);  // 0.25 s
    EXPECT_NEAR(node->getPositionX(), 150, 0.01);
    EXPECT_NEAR(node->getPositionY(), 30, 0.01);
    frames(15);
    // The comparison is exact on purpose: the last step must land on the target itself, without
    // rounding left over from the steps before.
    EXPECT_EQ(node->getPosition(), Vec2(300, 60));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, EaseInUsesTheRateAsExponent) {
    node->setPosition(0, 0);
    node->runAction(EaseIn::create(MoveTo::create(0.6f, {100, 0}), 0.6f));
    frames(18);  // half way
    // With a rate below 1 the node runs ahead of a linear move: 0.5^0.6 is about 0.66, so it
    // stands near 66 instead of 50.
    EXPECT_NEAR(node->getPositionX(), 100 * std::pow(0.5, 0.6), 0.05);
}

TEST_F(ActionsTest, SequenceHandsLeftoverTimeToTheNextStepInTheSameFrame) {
    // 0.1 s + 0.03 s bounce: with 1/60 frames the first step ends in frame 6, frame 7 is inside
    // the second, and frame 8 (0.1333 s) ends it; a sequence that lost a frame per step would not.
    node->runAction(Sequence::create({ScaleTo::create(0.1f, 1.08f), ScaleTo::create(0.03f, 1.0f)}));
    // Seven frames are about 0.1167 s, which puts the second step about 0.0167 s into its 0.03 s.
    frames(7);
    EXPECT_LT(node->getScale(), 1.08f);
    EXPECT_GT(node->getScale(), 1.0f);
    frames(1);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, DelayZeroThenCallRunsInTheFirstStep) {
    int calls = 0;
    node->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { ++calls; })}));
    // runAction does not call back at once, even when the delay is zero; the callback waits for
    // the next frame.
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndEndsWithTheLongest) {
    node->setOpacity(0);
    node->runAction(Spawn::create({FadeIn::create(0.25f), MoveTo::create(0.5f, {60, 0})}));
    frames(15);
    EXPECT_EQ(node->getOpacity(), 255);
    // The fade is over after 0.25 s, but the spawn counts as one running action until its longer
    // part ends at 0.5 s.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    frames(15);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionsTest, RepeatForeverRestartsAndStopAllActionsEndsIt) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    frames(60);
    // Ten rounds of 0.1 s fill the 60 frames exactly, so rounding decides whether the tenth
    // callback falls into the last frame or the one after.
    EXPECT_GE(calls, 9);
    EXPECT_LE(calls, 10);
    node->stopAllActions();
    const int before = calls;
    frames(30);
    EXPECT_EQ(calls, before);
}

TEST_F(ActionsTest, FadeOutReachesZero) {
    node->runAction(FadeOut::create(1.0f));
    frames(30);
    // Half of 255 is 127.5, so the tolerance leaves open which way it is rounded.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffStage) {
    // Without a parent nothing else keeps this node alive, hence the RefPtr.
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveTo::create(0.1f, {10, 10}));
    // Ten frames are about 0.167 s, longer than the whole move, so a node that moved off stage
    // would be noticed.
    frames(10);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    scene->addChild(loose.get());
    frames(10);
    EXPECT_EQ(loose->getPosition(), Vec2(10, 10));
}

TEST_F(ActionsTest, CallbackMayRemoveItsOwnNode) {
    RefPtr<Node> watched(node);
    // The callback takes away the node's last owner while the node's own sequence is still running
    // and has a MoveTo left to start.
    node->runAction(Sequence::create(
        {CallFunc::create([this] { node->removeFromParent(); }), MoveTo::create(1.0f, {5, 5})}));
    watched = nullptr;  // only the scene holds it now
    frames(3);          // ASan reports any use after free
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

// A wait of 2.0 s ends 2.0 s after it started, whenever in the frame it was started: between
// frames (input), in the frame's main-thread work (a loader's completion), in a timer callback
// or in another action's callback.
TEST_F(ActionsTest, AWaitCountsFromWhenItStarted) {
    enum class From { BetweenFrames, MainThreadWork, Timer, ActionCallback };
    const From cases[] = {From::BetweenFrames, From::MainThreadWork, From::Timer,
                          From::ActionCallback};
    for (From from : cases) {
        // Set anew for each case: endedAt stays negative until the callback runs, which is what
        // the wait below looks for.
        double startedAt = -1, endedAt = -1;
        auto start = [&] {
            startedAt = engine.clock.nowSeconds();
            node->runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([&] {
                                                  endedAt = engine.clock.nowSeconds();
                                              })}));
        };
        switch (from) {
            case From::BetweenFrames:
                start();
                break;
            case From::MainThreadWork:
                engine.director.getMainThreadQueue().post(start);
                break;
            case From::Timer:
                node->scheduleOnce([&](float) { start(); }, 0.0f, "start");
                break;
            case From::ActionCallback:
                node->runAction(CallFunc::create(start));
                break;
        }
        ASSERT_TRUE(engine.loop.runUntil([&] { return endedAt >= 0; }, 200))
            << static_cast<int>(from);
        // Frames come every 1/60 s: the end is the first frame at or after 2.0 s.
        EXPECT_GE(endedAt - startedAt, 2.0 - 1e-6) << static_cast<int>(from);
        // A wait charged with time from before its start would end too early and fail the lower
        // bound; one that lost a whole frame would fail this one.
        EXPECT_LT(endedAt - startedAt, 2.0 + 1.0 / 60) << static_cast<int>(from);
        node->stopAllActions();
    }
}
