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
// view and design resolution, and the per-frame work (timers, actions, scene switch, drawing,
// autorelease). A backend owns the frame loop and calls drawFrame once per frame. Main thread.

namespace engine {

class Renderer;
class Scene;

struct Context;

class Director : public Stage {
  public:
    explicit Director(const Clock& clock);
    ~Director();

    // Points the stage slots of a context (director, stage, scheduler, actions, events,
    // main-thread queue) at this director's services.
    void publishTo(Context& context);

    // The director of the process (the one in engine::context()).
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
    // One frame: main-thread work, timers and actions (dt seconds), the pending scene switch,
    // drawing (when a renderer is given), then the autorelease pool is drained.
    void drawFrame(float dt, Renderer* renderer);
    // Draws the stage as it is now, without advancing anything.
    void render(Renderer& renderer);
    int64_t getFrameCount() const { return m_frameCount; }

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
    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;
    TouchInput m_touchInput;
    MainThreadQueue m_mainThreadQueue;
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
