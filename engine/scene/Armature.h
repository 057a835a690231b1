#pragma once

#include <string>
#include <vector>

#include "engine/scene/ArmatureExport.h"
#include "engine/scene/Node.h"

// An Armature node shows one armature loaded by the data manager and plays its animations with
// their own looping. Main thread only.

namespace engine {

class Armature;

// Plays the animations of one armature.
class ArmatureAnimation {
  public:
    explicit ArmatureAnimation(Armature& armature) : m_armature(armature) {}
    // Starts animation `index` from its beginning; an index out of range is logged and ignored.
    void playWithIndex(int index);
    void play(const std::string& name);
    void stop() { m_playing = false; }
    bool isPlaying() const { return m_playing; }
    int getCurrentIndex() const { return m_index; }
    // Advances the playing animation.
    void update(double dt);

  private:
    Armature& m_armature;
    int m_index = -1;
    double m_timeSeconds = 0;
    bool m_playing = false;
};

class Armature : public Node {
  public:
    // An armature by name from the data manager; nullptr (logged) when none was loaded.
    static Armature* create(const std::string& name);
    bool init(const std::string& name);
    bool init() override { return false; }
    void onEnter() override;

    ArmatureAnimation* getAnimation() { return &m_animation; }
    const ArmatureData& getData() const { return m_data; }
    // Places every bone as the animation says at that time.
    void applyPose(const AnimationData& animation, double timeSeconds);
    void update(float dt) override;

    const char* typeName() const override { return "Armature"; }
    void describe(NodeFields& out) const override;

  private:
    ArmatureData m_data;
    std::vector<Node*> m_boneNodes;
    ArmatureAnimation m_animation{*this};
};

}  // namespace engine
