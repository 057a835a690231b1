#pragma once

#include "engine/base/Geometry.h"

// What a scene and its nodes need from whoever runs the stage (the director): the design size
// new scenes and layers take, and the switch to another scene. Main thread only.

namespace engine {

class Scene;

class Stage {
  public:
    // The design size (the whole design area).
    virtual Size getWinSize() const = 0;
    // Replaces the scene on stage at the next frame.
    virtual void replaceScene(Scene* scene) = 0;

  protected:
    ~Stage() = default;
};

}  // namespace engine
