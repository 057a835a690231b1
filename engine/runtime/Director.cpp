/*
 * Keeps a running and a pending scene and moves them forward frame by frame. replaceScene just
 * records the pending scene; advanceFrame runs main-thread work, actions and timers and then has
 * switchScene put that scene on stage, so the swap comes after the frame's callbacks and not in
 * the middle of them. render visits the running scene, and purge empties both slots.
 */
#include "engine/runtime/Director.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

Director::Director(const Clock& clock, Scheduler& scheduler, ActionManager& actions,
                   EventDispatcher& events, MainThreadQueue& mainThread)
    : m_clock(clock),
      m_scheduler(scheduler),
      m_actionManager(actions),
      m_eventDispatcher(events),
      m_mainThreadQueue(mainThread),
      m_touchInput(events) {}

Director::~Director() {
    // Purging reaches the event dispatcher and the scene's exit code, so the services given to the
    // constructor must still be alive here.
    purge();
}

void Director::publishTo(Context& context) {
    context.director = this;
    context.stage = this;
    context.scheduler = &m_scheduler;
    context.actionManager = &m_actionManager;
    context.eventDispatcher = &m_eventDispatcher;
    context.mainThreadQueue = &m_mainThreadQueue;
}

Director* Director::getInstance() {
    return context().director;
}

Size Director::getWinSize() const {
    return m_view ? m_view->getDesignResolutionSize() : Size(1280, 720);
}

Size Director::getVisibleSize() const {
    return m_view ? m_view->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return m_view ? m_view->getVisibleOrigin() : Vec2();
}

Scene* Director::getNextOrRunningScene() const {
    return m_nextScene ? m_nextScene.get() : m_runningScene.get();
}

void Director::runWithScene(Scene* scene) {
    if (m_runningScene || m_nextScene) {
        logAssert("Director::runWithScene()", "a scene is already running; use replaceScene");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logAssert("Director::replaceScene()", "scene is null");
        return;
    }
    // Nothing changes on stage until the next switch; a second call before then overwrites the
    // first, so the last scene given is the one that enters.
    m_nextScene = scene;
}

void Director::switchScene() {
    // Called with a scene pending. The slot is emptied before the scenes' callbacks run, so a
    // replaceScene made from onExit or onEnter stays queued for a later frame.
    RefPtr<Scene> next = std::move(m_nextScene);
    m_nextScene = nullptr;
    RefPtr<Scene> previous = m_runningScene;
    // A transition keeps the outgoing scene on stage until it hides it.
    const bool takenOver = previous && next->takeOverOutgoingScene(previous.get());
    if (previous && !takenOver) {
        // A scene that has already left is not exited twice, and one that handed its stage to the
        // next is not cleaned up.
        if (previous->isRunning()) previous->onExit();
        if (!previous->hasHandedStageTo(next.get())) previous->cleanup();
    }
    m_runningScene = next;
    m_eventDispatcher.setSceneRoot(next.get());
    if (!next->isRunning()) next->onEnter();
}

void Director::advanceFrame(float dt) {
    // Main-thread work (loader callbacks) happens at this frame's time: what it starts does not
    // get the time that led up to it.
    if (m_animating) m_actionManager.beginFrame();
    // Outside the m_animating test, so queued callbacks still run while the stage stands still.
    m_mainThreadQueue.drain();
    if (m_animating) {
        m_actionManager.update(dt);
        m_scheduler.update(dt);
        if (m_nextScene) switchScene();
        ++m_frameCount;
    }
    AutoreleasePool::drain();
}

bool Director::hasWorkAhead() const {
    if (!m_animating) return false;
    return m_nextScene || m_actionManager.hasRunningActions() || m_scheduler.hasTimedCallbacks() ||
           m_mainThreadQueue.hasWork() || m_mainThreadQueue.pendingTasks() > 0;
}

void Director::render(Renderer& renderer) {
    if (m_runningScene)
        m_runningScene->visit(renderer, AffineTransform::identity(), 255, Color3B::white());
}

void Director::purge() {
    m_nextScene = nullptr;
    if (m_runningScene) {
        if (m_runningScene->isRunning()) m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene = nullptr;
    }
    // The dispatcher outlives the director, so it must not keep pointing at the scene just
    // released.
    m_eventDispatcher.setSceneRoot(nullptr);
    AutoreleasePool::drain();
}

}  // namespace engine
