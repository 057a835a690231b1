#pragma once

#include <functional>

// The frame loop in a window on the wall clock: it handles input as soon as it arrives, waiting
// for events until the next frame is due instead of sleeping, then advances the director by the
// time since the last frame (frameStep's stall rule) and shows the stage. After a stall it
// counts again from now rather than rushing to catch up. Main thread only.

namespace engine {

class Clock;
class Director;
class SdlWindow;

class WindowLoop {
  public:
    WindowLoop(SdlWindow& window, Director& director, const Clock& clock);

    // Called before each frame is advanced (quit checks, logging).
    void setBeforeFrame(std::function<void()> hook) { m_beforeFrame = std::move(hook); }

    // Runs frames at the director's frame interval until the window closes, the director ends
    // or `stop` answers true. Returns the number of frames run.
    long run(const std::function<bool()>& stop = {});

  private:
    SdlWindow& m_window;
    Director& m_director;
    const Clock& m_clock;
    std::function<void()> m_beforeFrame;
};

}  // namespace engine
