/*
 * Shows a skeletal armature as one child sprite per bone and moves the sprites as an animation
 * runs. init() copies the named data from the manager and builds the sprites. After that, update()
 * passes the frame time to ArmatureAnimation, which moves its clock and calls back applyPose(),
 * where poseAt() works out the pose of each bone.
 */
#include "engine/scene/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- Animation ---

void ArmatureAnimation::playWithIndex(int index) {
    const auto& animations = m_armature.getData().animations;
    if (index < 0 || index >= static_cast<int>(animations.size())) {
        logAssert("ArmatureAnimation::playWithIndex()", "no animation %d", index);
        return;
    }
    m_index = index;
    m_timeSeconds = 0;
    m_playing = true;
    m_armature.applyPose(animations[index], 0);
}

void ArmatureAnimation::play(const std::string& name) {
    const auto& animations = m_armature.getData().animations;
    for (size_t i = 0; i < animations.size(); ++i) {
        if (animations[i].name == name) return playWithIndex(static_cast<int>(i));
    }
    logAssert("ArmatureAnimation::play()", "no animation named %s", name.c_str());
}

void ArmatureAnimation::update(double dt) {
    if (!m_playing) return;
    // m_index is in range here: m_playing turns true only in playWithIndex(), after its range
    // check, and only init() writes the data.
    const AnimationData& animation = m_armature.getData().animations[m_index];
    m_timeSeconds += dt;
    if (m_timeSeconds >= animation.durationSeconds) {
        if (animation.loop) {
            // The overshoot carries into the next round: with a duration of 2, 1.9 plus 0.3 gives
            // 2.2 and continues at 0.2.
            m_timeSeconds = std::fmod(m_timeSeconds, animation.durationSeconds);
        } else {
            m_timeSeconds = animation.durationSeconds;
            m_playing = false;
        }
    }
    m_armature.applyPose(animation, m_timeSeconds);
}

// --- Armature node ---

Armature* Armature::create(const std::string& name) {
    return createNode<Armature>(name);
}

bool Armature::init(const std::string& name) {
    const ArmatureDataManager* manager = context().armatureData;
    const ArmatureData* data = manager ? manager->find(name) : nullptr;
    if (!data) {
        log("Armature::create(): no armature named %s was loaded", name.c_str());
        return false;
    }
    // A copy, so a later load that replaces this name in the manager leaves the node unchanged.
    m_data = *data;
    setAnchorPoint({0.5f, 0.5f});
    for (const BoneData& bone : m_data.bones) {
        Sprite* sprite = Sprite::create(bone.imagePath);
        if (!sprite) return false;
        sprite->setAnchorPoint({bone.anchorX, bone.anchorY});
        addChild(sprite, bone.z);
        // Same order as m_data.bones, because applyPose() pairs node i with bone i.
        m_boneNodes.push_back(sprite);
    }
    if (!m_data.animations.empty()) applyPose(m_data.animations[0], 0);
    return true;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::applyPose(const AnimationData& animation, double timeSeconds) {
    for (size_t i = 0; i < m_boneNodes.size(); ++i) {
        const BonePose pose = poseAt(m_data.bones[i], animation, static_cast<int>(i), timeSeconds);
        Node* node = m_boneNodes[i];
        node->setPosition(pose.x, pose.y);
        node->setRotation(pose.rotation);
        node->setScale(pose.scaleX, pose.scaleY);
        // Exports may hold opacities outside 0 to 255, and converting such a float to uint8_t
        // without the clamp would be undefined.
        node->setOpacity(static_cast<uint8_t>(std::clamp(pose.opacity, 0.0f, 255.0f)));
    }
}

void Armature::update(float dt) {
    m_animation.update(dt);
}

void Armature::describe(NodeFields& out) const {
    out.setText("armature", m_data.name);
    out.setInteger("animation", m_animation.getCurrentIndex());
}

}  // namespace engine
