#include "engine/ui/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The spring that pulls the list back inside its ends, critically damped so that it settles
// without swinging past the end.
constexpr float kSpringStiffness = 150.0f;
const float kSpringDamping = 2.0f * std::sqrt(kSpringStiffness);
// The wheel eases towards its target with this time constant.
constexpr float kWheelEaseSeconds = 0.06f;

}  // namespace

void ScrollMotion::setLimits(float maxScroll, float viewLength) {
    m_max = std::max(0.0f, maxScroll);
    m_viewLength = viewLength;
}

bool ScrollMotion::isMoving() const {
    return m_dragging || m_wheelActive || m_speed != 0.0f || m_position < 0.0f ||
           m_position > m_max;
}

void ScrollMotion::jumpTo(float position) {
    m_speed = 0.0f;
    m_wheelActive = false;
    m_position = std::clamp(position, 0.0f, m_max);
}

void ScrollMotion::keepWithinEnds() {
    m_position = std::clamp(m_position, 0.0f, m_max);
}

void ScrollMotion::settle() {
    m_wheelActive = false;
    m_speed = 0.0f;
    if (!m_dragging) m_position = std::clamp(m_position, 0.0f, m_max);
}

bool ScrollMotion::touchDown() {
    const bool outside = m_position < 0.0f || m_position > m_max;
    const bool caught = std::abs(m_speed) > kCatchSpeed || outside || m_wheelActive;
    m_speed = 0.0f;
    m_wheelActive = false;
    m_dragging = false;
    m_lastSample = m_position;
    return caught;
}

void ScrollMotion::beginDrag(float pointer) {
    m_dragging = true;
    m_dragStartPointer = pointer;
    // Undo the pull resistance so that the list goes on from where it is shown.
    m_dragStartPosition = m_position;
    if (m_position < 0.0f) m_dragStartPosition = m_position / kPullResistance;
    if (m_position > m_max) m_dragStartPosition = m_max + (m_position - m_max) / kPullResistance;
}

void ScrollMotion::dragTo(float pointer) {
    float shown = m_dragStartPosition + (pointer - m_dragStartPointer);
    if (shown < 0.0f) shown *= kPullResistance;
    if (shown > m_max) shown = m_max + (shown - m_max) * kPullResistance;
    const float limit = m_viewLength * 0.5f;
    m_position = std::clamp(shown, -limit, m_max + limit);
}

void ScrollMotion::release() {
    if (!m_dragging) return;
    m_dragging = false;
    // A last move since the previous frame still counts towards the release speed.
    if (m_position != m_lastSample) {
        const float instant = (m_position - m_lastSample) / m_lastFrameSeconds;
        m_speed = 0.5f * m_speed + 0.5f * instant;
    }
    if (std::abs(m_speed) < kStopSpeed) m_speed = 0.0f;
}

void ScrollMotion::cancel() {
    m_dragging = false;
    m_speed = 0.0f;
}

void ScrollMotion::wheel(float points) {
    if (m_dragging) return;
    const float from = m_wheelActive ? m_wheelTarget : m_position;
    m_wheelTarget = std::clamp(from + points, 0.0f, m_max);
    m_wheelActive = true;
    m_speed = 0.0f;
}

bool ScrollMotion::step(float dt, bool held) {
    if (dt <= 0.0f) return false;
    m_lastFrameSeconds = dt;
    if (m_dragging) {
        // The finger's speed, smoothed over the last few frames; a finger that rests lets it
        // fall towards zero, so lifting it after a pause does not fling the list.
        const float instant = (m_position - m_lastSample) / dt;
        m_speed = 0.5f * m_speed + 0.5f * instant;
        m_lastSample = m_position;
        return false;
    }
    if (held) return false;  // a finger holds the list still
    const float before = m_position;
    if (m_wheelActive) {
        const float next =
            m_wheelTarget + (m_position - m_wheelTarget) * std::exp(-dt / kWheelEaseSeconds);
        if (std::abs(m_wheelTarget - next) < 0.5f) {
            m_wheelActive = false;
            m_position = m_wheelTarget;
        } else {
            m_position = next;
        }
        return m_position != before;
    }
    if (m_position < 0.0f || m_position > m_max) {
        const float edge = m_position < 0.0f ? 0.0f : m_max;
        const float away = m_position - edge;
        m_speed += (-kSpringStiffness * away - kSpringDamping * m_speed) * dt;
        const float next = m_position + m_speed * dt;
        const float after = next - edge;
        if ((after > 0.0f) != (away > 0.0f) ||
            (std::abs(after) < 0.5f && std::abs(m_speed) < 4.0f * kStopSpeed)) {
            m_speed = 0.0f;
            m_position = edge;
        } else {
            m_position = next;
        }
        return true;
    }
    if (m_speed == 0.0f) return false;
    m_speed *= std::exp(-kFriction * dt);
    if (std::abs(m_speed) < kStopSpeed) {
        m_speed = 0.0f;
        return false;
    }
    m_position += m_speed * dt;
    return true;
}

}  // namespace engine
