#pragma once

#include "engine/scene/Scene.h"

class GameLayer;

// The scene the player stays in after preloading: it holds the play surface and hands the back
// key (Escape, Backspace and Return too) to the host. Main thread only.
class GameScene : public engine::Scene {
  public:
    static GameScene* create();
    bool init() override;
    const char* typeName() const override { return "GameScene"; }

    // The play surface of the running scene, or nullptr before it is on stage.
    static GameLayer* findPlaySurface();
};
