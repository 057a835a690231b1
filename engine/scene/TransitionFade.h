#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

// Replaces the scene on stage by another through a fade to a colour: during the first half the
// outgoing scene shows and a colour layer fades in over it, during the second half the incoming
// scene shows and the layer fades out. The incoming scene is on stage (its actions run) from the
// start; touches are off until the end.

namespace engine {

class ColorLayer;

class TransitionFade : public Scene {
  public:
    static TransitionFade* create(float durationSeconds, Scene* incoming,
                                  Color3B color = Color3B::black());
    bool init(float durationSeconds, Scene* incoming, Color3B color);
    bool init() override { return false; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor) override;
    const char* typeName() const override { return "TransitionFade"; }
    Scene* getIncomingScene() const { return m_incoming.get(); }
    // The scene being hidden; nullptr once it has left the stage.
    Scene* getOutgoingScene() const { return m_outgoing.get(); }

    // Keeps the outgoing scene showing until the veil hides it.
    bool takeOverOutgoingScene(Scene* outgoing) override;
    bool hasHandedStageTo(const Scene* next) const override { return next == m_incoming.get(); }
    // The dump shows the outgoing scene (while it shows) and the incoming one under the fade.
    void listDumpedNodes(std::vector<const Node*>& out) const override;

  private:
    RefPtr<Scene> m_incoming;
    RefPtr<Scene> m_outgoing;
    RefPtr<ColorLayer> m_veil;
    float m_durationSeconds = 0;
    double m_elapsedSeconds = 0;
    bool m_finished = false;
};

}  // namespace engine
