#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Texture;
}  // namespace engine

// The first scene: a splash while the first-run settings are written and the pad sounds,
// sprite atlases and the animation export load; two seconds after the last load it tells the
// host and fades over to the game scene. Main thread only.
class LoadScene : public engine::Layer {
  public:
    // A plain scene holding one LoadScene.
    static engine::Scene* createScene();
    static LoadScene* create();
    bool init() override;
    // Starts the loads: the scene is on stage, its first frame about to be drawn.
    void onEnter() override;

    // Writes the first-run defaults of the stored settings, once per install.
    void isHaveSaveFile();
    // Starts every load.
    void preloadResource();
    // Starts decoding the splash and what preloadResource loads (sounds on several threads,
    // atlases and the animation export on their loaders) without a scene to report to; the
    // scene then takes the results as they come instead of loading again.
    static void startLoading();
    // The sounds the first touch of each pad plays (the rest load during the wait).
    static std::vector<std::string> padSoundsATouchPlays();
    void preloadPlistCallBack(engine::Texture* texture, int atlasIndex);
    void preloadArmatureCallBack(float progress);
    // Moves on once all loads have reported.
    void complete();
    // Hands over to the game scene.
    void loadingFinished();

    int getLoadedCount() const { return loadedCount; }
    // Every atlas and the animation export have reported.
    bool allLoadsReported() const;
    const char* typeName() const override { return "LoadScene"; }

  private:
    int loadedCount = 0;
    bool m_loadsStarted = false;
};
