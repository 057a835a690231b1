/*
 * Runs the director's frames against a time grid and lets the loop idle when nothing changes. Each
 * pass of run waits for events until a frame is due, finds the frame's slot, advances the director
 * by the slot difference, presents, and works out the next due time. The three free functions hold
 * the grid arithmetic and depend on nothing but their arguments.
 */
#include "engine/runtime/backends/WindowLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/backends/SdlWindow.h"

namespace engine {

double nextFrameDue(double due, double interval, double now) {
    if (interval <= 0) return now;
    const double next = due + interval;
    // With due 0, interval 10 and now 35, next is 10 and missed is 3, giving 40. At exactly 30 the
    // result is also 40, strictly after now.
    if (next > now) return next;
    // Late by one interval or more: skip the slots already gone, stay on the grid.
    const double missed = std::floor((now - next) / interval) + 1.0;
    return next + missed * interval;
}

double frameSlot(double due, double interval, double now) {
    if (interval <= 0 || now < due) return now;
    // With due 10, interval 10 and now 35 the slot is 30.
    return due + std::floor((now - due) / interval) * interval;
}

double slotStep(double fromSlot, double toSlot, double interval) {
    const double elapsed = toSlot - fromSlot;
    if (interval <= 0) return elapsed;
    const double slots = std::round(elapsed / interval);
    // A difference that is no whole number of intervals, as after a restart from rest, passes
    // through unrounded.
    return std::abs(elapsed - slots * interval) < 1e-6 ? slots * interval : elapsed;
}

// Keeps references, so all three objects must outlive the loop.
WindowLoop::WindowLoop(SdlWindow& window, Director& director, const Clock& clock)
    : m_window(window), m_director(director), m_clock(clock) {}

long WindowLoop::run(const std::function<bool()>& stop) {
    long frames = 0;
    double last = m_clock.nowSeconds();
    double due = last;
    double lastSlot = last;
    double lastChange = last;  // when the drawing last changed (or input came)
    bool resting = false;
    auto stopping = [&] {
        return m_window.isQuitRequested() || m_director.isQuitRequested() || (stop && stop());
    };
    // Read once: a setDrawing call during run takes effect at the next run.
    const bool everyFrame = m_drawing == Drawing::inlineEveryFrame;
    while (!stopping()) {
        const double interval = m_director.getAnimationInterval();
        double waitUntil = due;
        if (resting) waitUntil = std::max(due, last + kRestFrameSeconds);
        m_window.pumpEvents(std::max(0.0, waitUntil - m_clock.nowSeconds()));
        // The events just pumped may have asked to quit, so no further frame starts.
        if (stopping()) break;
        double now = m_clock.nowSeconds();
        if (m_window.takeActivity()) {
            lastChange = now;
            if (resting) {
                // Input at rest starts frames again at once, on a grid from now.
                resting = false;
                due = now;
            }
        }
        // Input that arrives early while frames are running is handled above but doesn't bring the
        // frame forward.
        if (now < (resting ? waitUntil : due)) continue;  // woken early; nothing due yet
        const double slot = frameSlot(due, interval, now);

        if (m_beforeFrame) m_beforeFrame();
        m_director.advanceFrame(
            static_cast<float>(frameStep(slotStep(lastSlot, slot, interval), interval)));
        last = now;
        lastSlot = slot;
        ++frames;
        if (m_afterAdvance) m_afterAdvance();
        if (everyFrame) m_window.requestRedraw();
        const bool drawn = m_window.present(m_director);
        if (drawn) {
            ++m_framesDrawn;
            lastChange = now;
        }
        if (everyFrame) {
            // Inline drawing: nothing else happens until the frame is on screen.
            m_window.waitUntilShown();
        }
        // Reads the clock again because the frame itself took time; slots it overran are skipped.
        now = m_clock.nowSeconds();
        due = nextFrameDue(due, interval, now);
        const bool workAhead = m_director.hasWorkAhead() || (m_keepAwake && m_keepAwake());
        resting = !everyFrame && !workAhead && now - lastChange >= kSettleSeconds;
    }
    return frames;
}

}  // namespace engine
