#pragma once

#include <memory>

#include "engine/action/ActionManager.h"
#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchInput.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Stage.h"

// The director runs the stage: the scene on stage and its replacement, the frame interval, the
// view and design resolution, and the per-frame work (main-thread work, timers, actions, scene
// switch, autorelease). A frame loop (headless or in a window) calls advanceFrame once per frame
// and then draws the stage if it shows one. The scheduler, action manager, event dispatcher and
// main-thread queue it drives are given at construction (EngineServices owns them) and must
// outlive it. Main thread only.

namespace engine {

class Renderer;
class Scene;

struct Context;

class Director : public Stage {
  public:
    Director(const Clock& clock, Scheduler& scheduler, ActionManager& actions,
             EventDispatcher& events, MainThreadQueue& mainThread);
    ~Director();

    // Points the stage slots of a context (director, stage, scheduler, actions, events,
    // main-thread queue) at this director's services.
    void publishTo(Context& context);

    // The director of the services installed now (see ServicesScope); nullptr outside a scope.
    static Director* getInstance();

    Scheduler& getScheduler() { return m_scheduler; }
    ActionManager& getActionManager() { return m_actionManager; }
    EventDispatcher& getEventDispatcher() { return m_eventDispatcher; }
    TouchInput& getTouchInput() { return m_touchInput; }
    MainThreadQueue& getMainThreadQueue() { return m_mainThreadQueue; }
    const Clock& getClock() const { return m_clock; }

    // --- View ---
    View* getOpenGLView() const { return m_view.get(); }
    void setOpenGLView(std::unique_ptr<View> view) { m_view = std::move(view); }
    // The design size (the whole design area); falls back to the frame size without a view.
    Size getWinSize() const override;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // --- Frame ---
    void setAnimationInterval(double seconds) { m_animationIntervalSeconds = seconds; }
    double getAnimationInterval() const { return m_animationIntervalSeconds; }
    void setDisplayStats(bool show) { m_displayStats = show; }
    bool isDisplayStats() const { return m_displayStats; }
    // Stops and restarts the frame loop (the app in the background and back).
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Advances the stage by one frame of dt seconds: main-thread work, actions and timers, the
    // pending scene switch, then the autorelease pool is drained. Drawing is the caller's
    // (render). Nothing moves while the animation is stopped.
    void advanceFrame(float dt);
    // Draws the stage as it is now, without advancing anything.
    void render(Renderer& renderer);
    int64_t getFrameCount() const { return m_frameCount; }
    // True while the next frames will move something without any input: a scene switch is
    // pending, an action runs, a timed callback counts, or background work is queued or running.
    // A frame loop at rest (false) may wait for input instead of running frames.
    bool hasWorkAhead() const;

    // --- Scenes ---
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // The scene that will be on stage after the next frame's switch (or the running one).
    Scene* getNextOrRunningScene() const;
    // Puts the first scene on stage at the next frame.
    void runWithScene(Scene* scene);
    // Replaces the scene on stage at the next frame; a transition scene handles its own switch.
    void replaceScene(Scene* scene) override;

    // --- Ending ---
    // Asks the frame loop to end after the current frame.
    void end() { m_quitRequested = true; }
    bool isQuitRequested() const { return m_quitRequested; }
    // Leaves the stage empty: the running scene exits and is released.
    void purge();

  private:
    void switchScene();

    const Clock& m_clock;
    Scheduler& m_scheduler;
    ActionManager& m_actionManager;
    EventDispatcher& m_eventDispatcher;
    MainThreadQueue& m_mainThreadQueue;
    TouchInput m_touchInput;
    std::unique_ptr<View> m_view;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    double m_animationIntervalSeconds = 1.0 / 60.0;
    int64_t m_frameCount = 0;
    bool m_displayStats = false;
    bool m_animating = true;
    bool m_quitRequested = false;
};

}  // namespace engine
