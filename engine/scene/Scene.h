#pragma once

#include "engine/scene/Node.h"

// The root of what is on stage. Its content size is the design size.

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

}  // namespace engine
