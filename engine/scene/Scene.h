#pragma once

#include "engine/scene/Node.h"

// The root of what is on stage. Its content size is the design size.

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }

    // Hooks for whoever switches scenes on stage. A scene that comes on stage after `outgoing`
    // may take it over (a transition keeps it showing until it is hidden): it returns true and
    // the outgoing scene is left to it.
    virtual bool takeOverOutgoingScene(Scene* outgoing) {
        (void)outgoing;
        return false;
    }
    // Whether this scene, leaving the stage, has handed it to `next` (a transition to its own
    // incoming scene), so next keeps running what it started.
    virtual bool hasHandedStageTo(const Scene* next) const {
        (void)next;
        return false;
    }
};

}  // namespace engine
