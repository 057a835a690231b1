#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"

// Turns raw finger reports (id, point in design coordinates, phase) into the engine's touches
// and dispatches them. Backends, the headless runner and tests all feed it. Main thread only.

namespace engine {

class EventDispatcher;

struct FingerReport {
    int id;
    Vec2 location;  // design points, origin bottom left
};

class TouchInput {
  public:
    explicit TouchInput(EventDispatcher& dispatcher) : m_dispatcher(dispatcher) {}

    // Delivers fingers that changed together in one event. A Began for an id that is already down
    // is ignored; Moved/Ended/Cancelled for an id that is not down are ignored.
    void handle(TouchPhase phase, const std::vector<FingerReport>& fingers);
    // Cancels every finger that is down (the app lost focus).
    void cancelAll();
    bool isDown(int id) const { return m_touches.count(id) != 0; }
    // Sees every finger report before it is dispatched (for logging input).
    void setObserver(std::function<void(TouchPhase, const FingerReport&)> observer) {
        m_observer = std::move(observer);
    }
    int downCount() const { return static_cast<int>(m_touches.size()); }

  private:
    EventDispatcher& m_dispatcher;
    std::map<int, RefPtr<Touch>> m_touches;
    std::function<void(TouchPhase, const FingerReport&)> m_observer;
};

}  // namespace engine
