#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The data of a skeletal animation export (the format is described in
// tools/assetgen/ANIMATION_FORMAT.md): bones (pictures) with a rest pose, and keyframed
// animations that move them. Plain values; any thread may parse and pose.

namespace engine {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, opacity = 255;
};

struct BoneKeyframe {
    double timeSeconds = 0;
    // Properties the keyframe sets, in BonePose order; unset ones take the rest pose's value.
    std::optional<float> values[6];
};

struct BoneData {
    std::string name;
    std::string imagePath;  // resolved full path
    float anchorX = 0.5f, anchorY = 0.5f;
    int z = 0;
    BonePose rest;
};

struct AnimationData {
    std::string name;
    double durationSeconds = 1;
    bool loop = true;
    std::map<int, std::vector<BoneKeyframe>> tracks;  // bone index -> keyframes by time
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones;
    std::vector<AnimationData> animations;
};

// Parses an export document; nullopt (with `error` set) when anything in it is malformed.
// `folder` is where the export lives. `resolve` gives the full path of a picture, or "" when
// there is none: it is asked for the picture next to the export first, then for its bare name.
// Touches nothing but its arguments, so any thread may call it.
std::optional<std::vector<ArmatureData>> parseArmatureExport(
    const std::string& json, const std::string& folder,
    const std::function<std::string(const std::string&)>& resolve, std::string& error);

// The pose of a bone at a time of an animation.
BonePose poseAt(const BoneData& bone, const AnimationData& animation, int boneIndex,
                double timeSeconds);

}  // namespace engine
