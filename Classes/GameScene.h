#pragma once

#include "engine/scene/Scene.h"

// The scene the player stays in after preloading: it holds the play surface and hands the back
// key (Escape, Backspace and Return too) to the host. Main thread only.
class GameScene : public engine::Scene {
  public:
    static GameScene* create();
    bool init() override;
    const char* typeName() const override { return "GameScene"; }
};
