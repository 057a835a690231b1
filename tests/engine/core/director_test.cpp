/*
 * Checks how a view maps its design area onto a window and how the director moves scenes on and
 * off the stage. Scene changes are requested first and take effect while frames are stepped, so
 * the tests step the headless loop between the request and the checks. During a fade the
 * transition is itself the running scene, with the outgoing and incoming scenes below it, and the
 * new scene takes its place at the end. Stopping the animation freezes timers although frames go
 * on.
 */
#include <gtest/gtest.h>

#include "engine/action/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/TransitionFade.h"
#include "support/HeadlessEngine.h"

using namespace engine;

TEST(View, DesignResolutionPolicies) {
    View view("v", {1024, 768});
    view.setDesignResolutionSize(960, 720, ResolutionPolicy::NoBorder);
    // Both ratios are equal here, 1024/960 = 768/720, so the design area fills the window without
    // being cropped and stays visible in full.
    EXPECT_FLOAT_EQ(view.getViewport().scale, 1024.0f / 960.0f);
    EXPECT_EQ(view.getVisibleSize(), Size(960, 720));
    EXPECT_EQ(view.getVisibleOrigin(), Vec2(0, 0));
    // Window made wider afterwards: letterboxed, the whole design area still shows.
    view.setFrameSize({1600, 768});
    view.setResolutionPolicy(ResolutionPolicy::ShowAll);
    const Viewport v = view.getViewport();
    // The smaller ratio wins: 768/720 is about 1.067 and 1600/960 about 1.667. The area is then
    // 1024 pixels wide, which leaves 288 on each side.
    EXPECT_FLOAT_EQ(v.scale, 768.0f / 720.0f);
    EXPECT_NEAR(v.offsetX, (1600 - 960 * v.scale) / 2, 1e-3);
    // Window pixels count down from the top and design units up from the bottom, so the lower left
    // corner of the letterboxed area is the design origin.
    const Vec2 p = view.framePixelToDesign({v.offsetX, 768});
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
}

TEST(Director, FirstSceneGoesOnStageAtTheFirstFrameAfterItsUpdate) {
    HeadlessEngine engine;
    Scene* scene = Scene::create();
    int calls = 0;
    // With a delay of zero the callback comes in the scene's first update, so calls shows in which
    // frame that update happened.
    scene->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { ++calls; })}));
    engine.director.runWithScene(scene);
    engine.loop.stepFrame();  // the scene goes on stage after this frame's actions ran
    EXPECT_TRUE(scene->isRunning());
    EXPECT_EQ(calls, 0);
    engine.loop.stepFrame();
    EXPECT_EQ(calls, 1);
}

TEST(Director, FadeTransitionSwapsScenesAfterItsDuration) {
    HeadlessEngine engine;
    Scene* first = engine.stage();
    // Keeps the outgoing scene alive after the director lets go of it, so that it can still be
    // asked whether it is running.
    RefPtr<Scene> firstKeep(first);
    Scene* second = Scene::create();
    engine.director.replaceScene(TransitionFade::create(0.5f, second));
    engine.loop.stepFrame();
    EXPECT_TRUE(second->isRunning());  // on stage (its actions run) during the fade
    EXPECT_FALSE(engine.director.getEventDispatcher().isEnabled());
    // Together with the step above this makes 30 frames, the full 0.5 s, and the transition is
    // still the running scene; the swap must follow within the next two.
    engine.loop.runFrames(29);
    EXPECT_NE(engine.director.getRunningScene(), second);
    engine.loop.runFrames(2);
    EXPECT_EQ(engine.director.getRunningScene(), second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(engine.director.getEventDispatcher().isEnabled());
}

// A dump during the fade sees the scene going and the one being built under the transition;
// once hidden, the outgoing scene is gone from it.
TEST(Director, ADumpDuringAFadeShowsBothScenes) {
    HeadlessEngine engine;
    Scene* first = engine.stage();
    // The tags 1 and 2 mark the children, so the dump shows which scene is which.
    first->addChild(Node::create(), 0, 1);
    Scene* second = Scene::create();
    second->addChild(Node::create(), 0, 2);
    engine.director.replaceScene(TransitionFade::create(0.5f, second));
    engine.loop.stepFrame();

    auto childTags = [](const nlohmann::json& scene) {
        std::vector<int> tags;
        for (const auto& child : scene["children"]) tags.push_back(child["tag"].get<int>());
        return tags;
    };
    nlohmann::json dump = dumpNodeTree(*engine.director.getRunningScene());
    EXPECT_EQ(dump["type"], "TransitionFade");
    ASSERT_EQ(dump["children"].size(), 2u);
    EXPECT_EQ(childTags(dump["children"][0]), std::vector<int>{1});  // outgoing
    EXPECT_EQ(childTags(dump["children"][1]), std::vector<int>{2});  // incoming

    engine.loop.runFrames(20);  // past the half: the outgoing scene has left
    // At 21 frames, 0.35 s of the 0.5 s have passed, so the transition is still running but has
    // only the incoming scene below it.
    dump = dumpNodeTree(*engine.director.getRunningScene());
    EXPECT_EQ(dump["type"], "TransitionFade");
    ASSERT_EQ(dump["children"].size(), 1u);
    EXPECT_EQ(childTags(dump["children"][0]), std::vector<int>{2});
}

TEST(Director, StoppedAnimationFreezesActionsAndTimers) {
    HeadlessEngine engine;
    Scene* scene = engine.stage();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "t");
    engine.director.stopAnimation();
    engine.loop.runFrames(10);
    EXPECT_EQ(ticks, 0);
    engine.director.startAnimation();
    engine.loop.runFrames(10);
    // Exactly ten: the frames that passed while stopped are not made up for afterwards.
    EXPECT_EQ(ticks, 10);
}

TEST(Director, LayerCoversTheDesignArea) {
    HeadlessEngine engine({1024, 768});
    engine.director.getOpenGLView()->setDesignResolutionSize(960, 720, ResolutionPolicy::NoBorder);
    Layer* layer = Layer::create();
    // The layer has the design size, not the window's 1024 by 768, and has it without being put on
    // a stage.
    EXPECT_EQ(layer->getContentSize(), Size(960, 720));
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2(0, 0));
}
