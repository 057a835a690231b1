#include "engine/runtime/backends/WindowLoop.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/backends/SdlWindow.h"

namespace engine {

WindowLoop::WindowLoop(SdlWindow& window, Director& director, const Clock& clock)
    : m_window(window), m_director(director), m_clock(clock) {}

long WindowLoop::run(const std::function<bool()>& stop) {
    long frames = 0;
    double last = m_clock.nowSeconds();
    double due = last;
    auto stopping = [&] {
        return m_window.isQuitRequested() || m_director.isQuitRequested() || (stop && stop());
    };
    while (!stopping()) {
        m_window.pumpEvents(std::max(0.0, due - m_clock.nowSeconds()));
        if (stopping()) break;
        const double now = m_clock.nowSeconds();
        if (now < due) continue;  // woken by input; the frame is not due yet
        const double interval = m_director.getAnimationInterval();
        due = std::max(due + interval, now);
        if (m_beforeFrame) m_beforeFrame();
        m_director.advanceFrame(static_cast<float>(frameStep(now - last, interval)));
        last = now;
        m_window.present(m_director);
        ++frames;
    }
    return frames;
}

}  // namespace engine
