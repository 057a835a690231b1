/*
 * Drives the director frame by frame from a virtual clock, for runs without a window. The run
 * methods all go through stepFrame, which settles background loads, moves the clock, advances the
 * stage and then pulls sound. Input goes straight to the touch handler or the dispatcher between
 * frames.
 */
#include "engine/runtime/HeadlessLoop.h"

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"

namespace engine {

HeadlessLoop::HeadlessLoop(Director& director, VirtualClock& clock)
    : m_director(director), m_clock(clock) {}

void HeadlessLoop::stepFrame() {
    // Background loads finish before time moves on, so every run sees the same timeline.
    m_director.getMainThreadQueue().waitForTasks();
    const double interval = m_director.getAnimationInterval();
    m_clock.advance(interval);
    m_director.advanceFrame(static_cast<float>(interval));
    if (m_audio) m_audio->pull();
}

int HeadlessLoop::runFrames(int frameCount) {
    int ran = 0;
    for (; ran < frameCount && !m_director.isQuitRequested(); ++ran) stepFrame();
    return ran;
}

int HeadlessLoop::runSeconds(double seconds) {
    // The small slack absorbs rounding in the summed intervals: if 60 steps of 1/60 add up to just
    // under 1, a one-second run still ends after 60 frames and not 61.
    const double end = m_clock.nowSeconds() + seconds - 1e-9;
    int ran = 0;
    while (m_clock.nowSeconds() < end && !m_director.isQuitRequested()) {
        stepFrame();
        ++ran;
    }
    return ran;
}

bool HeadlessLoop::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        if (m_director.isQuitRequested()) return false;
        stepFrame();
    }
    // Checks the result of the last frame; with maxFrames 0 this is the one test made.
    return condition();
}

void HeadlessLoop::touch(TouchPhase phase, int id, Vec2 designPoint) {
    touches(phase, {{id, designPoint}});
}

void HeadlessLoop::touches(TouchPhase phase, const std::vector<FingerReport>& fingers) {
    m_director.getTouchInput().handle(phase, fingers);
    // Dispatch happens outside advanceFrame, so its autoreleased objects are released here.
    AutoreleasePool::drain();
}

void HeadlessLoop::key(KeyCode code, bool pressed) {
    m_director.getEventDispatcher().dispatchKey(code, pressed);
    AutoreleasePool::drain();
}

}  // namespace engine
