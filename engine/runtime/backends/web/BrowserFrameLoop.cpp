#include "engine/runtime/backends/web/BrowserFrameLoop.h"

#include <emscripten/emscripten.h>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/backends/web/WebWindow.h"

namespace engine {

namespace {

// True once every web worker of the thread pool has loaded the program. The workers load while
// the program starts; a thread given a worker that has not loaded yet starts when it has.
EM_JS(bool, threadPoolLoaded, (), {
    return PThread.unusedWorkers.concat(PThread.runningWorkers).every(function(w) {
        return w.loaded;
    });
});

void stepLoop(void* loop) {
    static_cast<BrowserFrameLoop*>(loop)->step();
}

}  // namespace

BrowserFrameLoop::BrowserFrameLoop(WebWindow& window, Director& director, const Clock& clock)
    : m_window(window), m_director(director), m_clock(clock) {}

BrowserFrameLoop::~BrowserFrameLoop() {
    stop();
}

void BrowserFrameLoop::start() {
    if (m_running) return;
    m_running = true;
    m_last = -1;
    m_lastChange = m_clock.nowSeconds();
    // 0 frames per second: the browser's own animation frames. The call returns (no endless
    // loop is simulated), so the caller's stack unwinds and the page goes on.
    emscripten_set_main_loop_arg(stepLoop, this, 0, 0);
}

void BrowserFrameLoop::stop() {
    if (!m_running) return;
    m_running = false;
    emscripten_cancel_main_loop();
}

void BrowserFrameLoop::step() {
    if (!m_threadsReady) {
        m_threadsReady = threadPoolLoaded();
        if (!m_threadsReady) return;
    }
    m_window.pumpEvents();
    if (m_director.isQuitRequested()) return;
    const double now = m_clock.nowSeconds();
    if (m_window.takeActivity()) {
        m_lastChange = now;
        m_resting = false;
    }
    if (m_resting && now - m_last < kRestFrameSeconds) return;
    if (m_beforeFrame) m_beforeFrame();
    const double elapsed = m_last < 0 ? 0.0 : now - m_last;
    m_last = now;
    m_director.advanceFrame(
        static_cast<float>(frameStep(elapsed, m_director.getAnimationInterval())));
    ++m_framesRun;
    if (m_afterAdvance) m_afterAdvance();
    if (m_window.present(m_director)) {
        ++m_framesDrawn;
        m_lastChange = now;
    }
    AutoreleasePool::drain();
    const bool workAhead = m_director.hasWorkAhead() || (m_keepAwake && m_keepAwake());
    m_resting = !workAhead && now - m_lastChange >= kSettleSeconds;
}

}  // namespace engine
