#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

// One finger (or the mouse) on the screen, in design points with the origin at the bottom left.
// The id stays fixed while the finger is down. Main thread only.

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch : public Ref {
  public:
    Touch(int id, Vec2 location)
        : m_id(id), m_start(location), m_previous(location), m_location(location) {}

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    // Moves the finger to a new location, keeping the old one as the previous location.
    void moveTo(Vec2 location) {
        m_previous = m_location;
        m_location = location;
    }

  private:
    int m_id;
    Vec2 m_start, m_previous, m_location;
};

}  // namespace engine
