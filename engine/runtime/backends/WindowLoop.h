#pragma once

#include <functional>

// The frame loop in a window on the wall clock. It handles input as soon as it arrives, waiting
// for events until the next frame is due instead of sleeping. Frames keep to a grid of the
// director's frame interval counted from the first frame: a frame that starts late does not
// push the next one back, and after a stall (more than a whole interval late) the grid moves on
// to the next slot rather than rushing to catch up. Each frame advances the director by the grid's
// time since the last frame (frameStep's stall rule): from slot to slot, however late in its slot
// a frame woke, so the stage's waits and fades end on the slot they are due, as they do headless.
// It then records the stage and hands it to the window's render thread, which draws it only when
// it differs from what is shown.
//
// At rest (no input, nothing ahead in the director, nothing kept awake, the drawing unchanged
// for a while) no frames run: the loop waits for input, looking again at a slow pace for
// changes nothing announces (a value read from the host each frame). Main thread only.

namespace engine {

class Clock;
class Director;
class SdlWindow;

class WindowLoop {
  public:
    // How the loop shows frames.
    enum class Drawing {
        // The render thread draws while the main thread goes on; frames only when needed.
        threaded,
        // Every frame is drawn and the main thread waits until it is shown, the way a loop that
        // draws on its input thread behaves (kept to measure against).
        inlineEveryFrame,
    };

    // Seconds of unchanged drawing before the loop rests.
    static constexpr double kSettleSeconds = 0.5;
    // At rest, a frame at least this often.
    static constexpr double kRestFrameSeconds = 0.25;

    WindowLoop(SdlWindow& window, Director& director, const Clock& clock);

    // Called before each frame is advanced (quit checks, logging).
    void setBeforeFrame(std::function<void()> hook) { m_beforeFrame = std::move(hook); }
    // Called after each frame has been advanced, before it is shown.
    void setAfterAdvance(std::function<void()> hook) { m_afterAdvance = std::move(hook); }
    // Asked before resting: true keeps frames running (a song's progress moving).
    void setKeepAwake(std::function<bool()> keepAwake) { m_keepAwake = std::move(keepAwake); }
    void setDrawing(Drawing drawing) { m_drawing = drawing; }

    // Runs frames at the director's frame interval until the window closes, the director ends
    // or `stop` answers true. Returns the number of frames run.
    long run(const std::function<bool()>& stop = {});

    // Frames handed to the render thread to draw (at most one per frame run).
    long framesDrawn() const { return m_framesDrawn; }

  private:
    SdlWindow& m_window;
    Director& m_director;
    const Clock& m_clock;
    std::function<void()> m_beforeFrame;
    std::function<void()> m_afterAdvance;
    std::function<bool()> m_keepAwake;
    Drawing m_drawing = Drawing::threaded;
    long m_framesDrawn = 0;
};

// The grid slot after `now` for frames at `interval` from `due`: `due + interval` when that is
// still ahead, else the first slot of the grid that is.
double nextFrameDue(double due, double interval, double now);
// The slot a frame that runs at `now` belongs to: the last slot of the grid through `due` that
// is not after `now` (`now` itself without a grid, or before `due`).
double frameSlot(double due, double interval, double now);
// The time from one frame's slot to another's: a whole number of intervals when both lie on one
// grid (free of the clock's rounding, so many steps add up to at least their slots' time), else
// the plain difference.
double slotStep(double fromSlot, double toSlot, double interval);

}  // namespace engine
