/*
 * Turns raw finger reports into Touch objects that persist from Began to Ended or Cancelled, and
 * dispatches the changed ones together.
 */
#include "engine/event/TouchInput.h"

#include "engine/event/EventDispatcher.h"

namespace engine {

void TouchInput::handle(TouchPhase phase, const std::vector<FingerReport>& fingers) {
    std::vector<RefPtr<Touch>> changed;
    for (const FingerReport& finger : fingers) {
        if (m_observer) m_observer(phase, finger);
        auto it = m_touches.find(finger.id);
        if (phase == TouchPhase::Began) {
            // A repeated Began is ignored, so the touch keeps its start location.
            if (it != m_touches.end()) continue;
            RefPtr<Touch> touch = RefPtr<Touch>::adopt(new Touch(finger.id, finger.location));
            m_touches[finger.id] = touch;
            changed.push_back(touch);
        } else {
            if (it == m_touches.end()) continue;
            RefPtr<Touch> touch = it->second;
            touch->moveTo(finger.location);
            // Forgotten before the dispatch, so a handler can begin the same id anew; `changed`
            // keeps the touch alive.
            if (phase != TouchPhase::Moved) m_touches.erase(it);
            changed.push_back(touch);
        }
    }
    if (changed.empty()) return;
    std::vector<Touch*> touches;
    for (auto& t : changed) touches.push_back(t.get());
    m_dispatcher.dispatchTouches(phase, touches);
}

void TouchInput::cancelAll() {
    // Copied first because handle erases from m_touches as it goes.
    std::vector<FingerReport> fingers;
    for (auto& [id, touch] : m_touches) fingers.push_back({id, touch->getLocation()});
    handle(TouchPhase::Cancelled, fingers);
}

}  // namespace engine
