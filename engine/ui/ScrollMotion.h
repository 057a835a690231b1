#pragma once

// How a scrolled list moves along its one axis: a finger drags it (at half the finger's movement
// past either end), lets it go at the finger's speed, after which it glides and slows down, and
// it springs back inside its ends; a mouse wheel eases it towards a target within the ends.
//
// Positions are in points from the list's first end (0) towards its far end (maxScroll), and the
// finger's place is given along the same axis (a larger value scrolls further). The holder
// tells it of touches and frames and shows the position. A plain value; any thread.

namespace engine {

class ScrollMotion {
  public:
    // A glide slows by exp(-kFriction * t): a flick of 2000 points/s travels about
    // 2000 / kFriction points.
    static constexpr float kFriction = 3.0f;
    // Below this speed a glide stops; a finger landing on a list slower than kCatchSpeed taps.
    static constexpr float kStopSpeed = 12.0f;
    static constexpr float kCatchSpeed = 60.0f;
    // Pulled past an end, the list follows the finger at this fraction of its movement.
    static constexpr float kPullResistance = 0.5f;

    // The far end and the length of the view (a pull goes at most half of it past an end).
    void setLimits(float maxScroll, float viewLength);
    float maxScroll() const { return m_max; }

    float position() const { return m_position; }
    // Points per second, positive towards the far end.
    float speed() const { return m_speed; }
    bool isDragging() const { return m_dragging; }
    // While a finger drags, or it glides, springs back or follows the wheel.
    bool isMoving() const;

    // Jumps within the ends, stopping any motion.
    void jumpTo(float position);
    // The position comes within the ends; any motion goes on.
    void keepWithinEnds();
    // New ends: a glide or the wheel stops; the position comes within the ends unless a finger
    // drags it.
    void settle();

    // A finger lands: the list stops. True when it was moving (that touch is then no tap).
    bool touchDown();
    // The finger has moved far enough to drag; `pointer` is where it landed.
    void beginDrag(float pointer);
    // The finger is at `pointer`: the list follows.
    void dragTo(float pointer);
    // The finger lifts: the list goes on at the finger's recent speed.
    void release();
    // The touch is cancelled: the list stops where it is (and springs back).
    void cancel();

    // The wheel moved the target by `points` (positive towards the far end).
    void wheel(float points);

    // One frame of `dt` seconds; `held` while a finger rests on the list without dragging.
    // True when the position changed.
    bool step(float dt, bool held);

  private:
    float m_max = 0.0f;
    float m_viewLength = 0.0f;
    float m_position = 0.0f;
    float m_speed = 0.0f;
    bool m_dragging = false;
    float m_dragStartPointer = 0.0f;
    float m_dragStartPosition = 0.0f;  // without the pull resistance
    float m_lastSample = 0.0f;
    float m_lastFrameSeconds = 1.0f / 60.0f;  // the last frame's length, for the release speed
    bool m_wheelActive = false;
    float m_wheelTarget = 0.0f;
};

}  // namespace engine
