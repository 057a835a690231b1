/*
 * Feeds touches, keys and custom events to a headless engine and checks who hears them and in what
 * order. Listeners append short strings to one log, input is injected, and the log is compared as
 * a whole, so a missing, extra or misplaced call fails the test. Touches go first to one-at-a-time
 * listeners, topmost node first; what those do not swallow goes on to the all-at-once listener as
 * one batch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "support/HeadlessEngine.h"

using namespace engine;

// Members initialise in the order they are declared: scene and dispatcher are taken from engine,
// so engine must stay first. GoogleTest builds a new fixture for each test, so the log starts
// empty.
class EventsTest : public ::testing::Test {
  protected:
    HeadlessEngine engine;
    Scene* scene = engine.stage();
    EventDispatcher& dispatcher = engine.director.getEventDispatcher();
    std::vector<std::string> log;

    // A square node with a one-at-a-time listener that claims touches inside it.
    Node* addPad(const std::string& name, Rect rect, int z, bool swallow) {
        Node* node = Node::create();
        node->setContentSize(rect.size);
        node->setPosition(rect.origin);
        scene->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, node, name](Touch* t, Event*) {
            const bool inside = node->getBoundingBox().containsPoint(t->getLocation());
            // A refusal is logged too, which lets a test tell a pad that declined from one that
            // was never asked.
            log.push_back(name + (inside ? ":began" : ":pass"));
            return inside;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        dispatcher.addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
    void addAllAtOnce() {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& ts, Event*) {
            log.push_back("all:began:" + std::to_string(ts.size()));
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& ts, Event*) {
            log.push_back("all:ended:" + std::to_string(ts.size()));
        };
        dispatcher.addEventListenerWithSceneGraphPriority(listener, scene);
    }
};

TEST_F(EventsTest, TopMostNodeIsAskedFirstAndSwallowsItsTouch) {
    addPad("low", Rect(0, 0, 100, 100), 0, true);
    addPad("high", Rect(50, 50, 100, 100), 1, true);
    addAllAtOnce();
    engine.loop.touch(TouchPhase::Began, 1, {75, 75});
    engine.loop.touch(TouchPhase::Moved, 1, {80, 80});
    engine.loop.touch(TouchPhase::Ended, 1, {80, 80});
    // Both pads cover (75, 75), as low spans 0 to 100 and high 50 to 150. There is no low:pass
    // entry, so low was not even asked, and the batch listener heard nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "high:moved", "high:ended"}));
}

TEST_F(EventsTest, EqualZLaterAddedIsOnTop) {
    addPad("first", Rect(0, 0, 100, 100), 0, true);
    addPad("second", Rect(0, 0, 100, 100), 0, true);
    engine.loop.touch(TouchPhase::Began, 1, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"second:began"}));
}

TEST_F(EventsTest, UnclaimedTouchesReachTheAllAtOnceListenerTogether) {
    addPad("pad", Rect(0, 0, 100, 100), 0, true);
    addAllAtOnce();
    engine.loop.touches(TouchPhase::Began, {{1, {10, 10}}, {2, {500, 500}}, {3, {600, 600}}});
    // The pad is asked about each touch in turn; ids 2 and 3 lie outside it and arrive together in
    // one call of size 2, not in two calls.
    EXPECT_EQ(log, (std::vector<std::string>{"pad:began", "pad:pass", "pad:pass", "all:began:2"}));
    log.clear();
    // Id 3 stays down. The end of id 1 goes only to the pad that claimed it, so the batch holds
    // just id 2.
    engine.loop.touches(TouchPhase::Ended, {{1, {10, 10}}, {2, {500, 500}}});
    EXPECT_EQ(log, (std::vector<std::string>{"pad:ended", "all:ended:1"}));
}

TEST_F(EventsTest, ClaimWithoutSwallowLetsTheTouchGoOn) {
    addPad("pad", Rect(0, 0, 100, 100), 0, false);
    addAllAtOnce();
    engine.loop.touch(TouchPhase::Began, 1, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"pad:began", "all:began:1"}));
}

TEST_F(EventsTest, ListenersOfAHiddenStageNodeDoNotRun) {
    Node* pad = addPad("pad", Rect(0, 0, 100, 100), 0, true);
    // Keeps the pad alive after it leaves the scene, so the silence comes from its absence there
    // and not from its destruction.
    RefPtr<Node> keep(pad);
    pad->removeFromParent();
    engine.loop.touch(TouchPhase::Began, 1, {10, 10});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, HandlerMayRemoveItsOwnNode) {
    Node* pad = Node::create();
    pad->setContentSize({100, 100});
    scene->addChild(pad);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this, pad](Touch*, Event* event) {
        EXPECT_EQ(event->getCurrentTarget(), pad);
        pad->removeFromParent();  // the scene held the last reference
        // Using this after the removal reads the lambda's own storage, so the listener too must
        // survive until its handler returns.
        log.push_back("removed");
    };
    dispatcher.addEventListenerWithSceneGraphPriority(listener, pad);
    engine.loop.touch(TouchPhase::Began, 1, {10, 10});
    engine.loop.touch(TouchPhase::Ended, 1, {10, 10});  // ASan reports any use after free
    engine.loop.touch(TouchPhase::Began, 2, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST_F(EventsTest, CustomEventsRunSynchronouslyInPriorityOrder) {
    auto add = [&](int priority, const std::string& name) {
        dispatcher.addEventListenerWithFixedPriority(
            EventListenerCustom::create("bgmusic_end_event",
                                        [this, name](Event*) { log.push_back(name); }),
            priority);
    };
    add(5, "b");
    add(1, "a");
    add(5, "c");
    // Shares priority 1 with a, yet must stay silent until its own name is dispatched.
    dispatcher.addEventListenerWithFixedPriority(
        EventListenerCustom::create("other", [this](Event*) { log.push_back("other"); }), 1);
    dispatcher.dispatchCustomEvent("bgmusic_end_event");
    // Lands last only if the listeners have finished before dispatchCustomEvent returns.
    // Priorities 1, 5, 5 give a, b, c: lower first, ties in order of addition.
    log.push_back("after");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "after"}));

    log.clear();
    dispatcher.removeCustomEventListeners("bgmusic_end_event");
    dispatcher.dispatchCustomEvent("bgmusic_end_event");
    dispatcher.dispatchCustomEvent("other");
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(EventsTest, KeyReleaseReachesKeyboardListeners) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [this](KeyCode code, Event*) {
        log.push_back(code == KeyCode::Back ? "back" : "other");
    };
    dispatcher.addEventListenerWithSceneGraphPriority(listener, scene);
    // No press handler is set, so the press must pass without a call or an entry.
    engine.loop.key(KeyCode::Back, true);
    engine.loop.key(KeyCode::Back, false);
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

TEST_F(EventsTest, TouchInputIgnoresUnknownAndRepeatedIds) {
    addAllAtOnce();
    TouchInput& input = engine.director.getTouchInput();
    // Id 7 is not down yet, so this end is dropped. Of the four calls, just the first Began and
    // the last Ended reach the listener.
    input.handle(TouchPhase::Ended, {{7, {1, 1}}});
    input.handle(TouchPhase::Began, {{7, {1, 1}}});
    input.handle(TouchPhase::Began, {{7, {2, 2}}});
    EXPECT_TRUE(input.isDown(7));
    input.handle(TouchPhase::Ended, {{7, {1, 1}}});
    EXPECT_FALSE(input.isDown(7));
    EXPECT_EQ(log, (std::vector<std::string>{"all:began:1", "all:ended:1"}));
}
