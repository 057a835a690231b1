/*
 * Gives timed actions their clock: step adds up time and passes it to update as progress from 0 to
 * 1.
 */
#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target;
}

void Action::stop() {}

IntervalAction::IntervalAction(double durationSeconds)
    : m_durationSeconds(std::max(0.0, durationSeconds)) {}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsedSeconds = 0.0;
    m_done = false;
}

double IntervalAction::step(double dt) {
    if (m_done) return dt;
    m_elapsedSeconds += dt;
    // A zero duration finishes here, before the division below. With 0.5 seconds, 0.4 elapsed and
    // a dt of 0.2, 0.1 is left over.
    if (m_elapsedSeconds >= m_durationSeconds) {
        update(1.0f);
        m_done = true;
        return m_elapsedSeconds - m_durationSeconds;
    }
    update(static_cast<float>(m_elapsedSeconds / m_durationSeconds));
    return 0.0;
}

}  // namespace engine
