#pragma once

#include <functional>

// The frame loop in a browser tab: one step per browser frame (the page's animation frames),
// on the page's thread, and each step returns to the browser at once, since the page's thread
// may never block. A step handles the input that came since the last, advances the director by
// the time since the last step (frameStep's stall rule) and draws when the drawing changed.
// A hidden page gets no animation frames, so nothing runs while it is in the background.
// At rest (no input, nothing ahead in the director, nothing kept awake, the drawing unchanged
// for a while) a step only looks at a slow pace for changes nothing announces, which spares a
// phone's battery. The first frame waits until every worker of the program's thread pool has
// started (the page's thread starts them between its tasks): from then on a thread made for the
// frames starts at once, as the frames' waits on it need. Main thread only; one per page.

namespace engine {

class Clock;
class Director;
class WebWindow;

class BrowserFrameLoop {
  public:
    // Seconds of unchanged drawing before the loop rests.
    static constexpr double kSettleSeconds = 0.5;
    // At rest, a frame at least this often.
    static constexpr double kRestFrameSeconds = 0.25;

    BrowserFrameLoop(WebWindow& window, Director& director, const Clock& clock);
    ~BrowserFrameLoop();
    BrowserFrameLoop(const BrowserFrameLoop&) = delete;
    BrowserFrameLoop& operator=(const BrowserFrameLoop&) = delete;

    // Called before each frame is advanced.
    void setBeforeFrame(std::function<void()> hook) { m_beforeFrame = std::move(hook); }
    // Called after each frame has been advanced, before it is drawn.
    void setAfterAdvance(std::function<void()> hook) { m_afterAdvance = std::move(hook); }
    // Asked before resting: true keeps frames running (a song's progress moving).
    void setKeepAwake(std::function<bool()> keepAwake) { m_keepAwake = std::move(keepAwake); }
    // Asks the browser for a step on every animation frame from now on, and returns.
    void start();
    // No more steps.
    void stop();
    // One step: input, the frame, its drawing.
    void step();

    long framesRun() const { return m_framesRun; }
    long framesDrawn() const { return m_framesDrawn; }

  private:
    WebWindow& m_window;
    Director& m_director;
    const Clock& m_clock;
    std::function<void()> m_beforeFrame;
    std::function<void()> m_afterAdvance;
    std::function<bool()> m_keepAwake;
    double m_lastChange = -1;  // when the drawing last changed, or input came
    bool m_resting = false;
    double m_last = -1;
    bool m_running = false;
    bool m_threadsReady = false;
    long m_framesRun = 0;
    long m_framesDrawn = 0;
};

}  // namespace engine
