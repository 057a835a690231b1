/*
 * Turns the JSON text of an export into bones and animations, and computes a bone's pose at a
 * given time. parseArmatureExport() is all or nothing: a structural error in one armature discards
 * those already built, while an unusable pose number just reads as absent. It establishes what
 * poseAt() relies on: tracks keyed by position in the bone list, and keyframes sorted by time. The
 * helpers at the top tie the six pose properties to one index order shared by parsing and
 * blending.
 */
#include "engine/scene/ArmatureExport.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The order must match poseValue(), setPoseValue() and BoneKeyframe::values; swapping two entries
// here alone would, for instance, load rotations into scales.
constexpr const char* kPoseKeys[6] = {"x", "y", "rotation", "scaleX", "scaleY", "opacity"};

float poseValue(const BonePose& pose, int i) {
    const float values[6] = {pose.x, pose.y, pose.rotation, pose.scaleX, pose.scaleY, pose.opacity};
    return values[i];
}

void setPoseValue(BonePose& pose, int i, float v) {
    float* fields[6] = {&pose.x,      &pose.y,      &pose.rotation,
                        &pose.scaleX, &pose.scaleY, &pose.opacity};
    *fields[i] = v;
}

// No position, angle, scale, opacity, depth or time of an animation comes near this; a larger
// number would not fit a float, or would overflow when poses are blended, so it reads as absent.
constexpr double kLargestNumber = 1e6;

// Gives nothing for a missing key, a value that is not a number, or a magnitude above the limit:
// 1000000 passes, 1000001 does not. Callers choose between a default and an error.
std::optional<float> number(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kLargestNumber) return std::nullopt;
    return static_cast<float>(v);
}

}  // namespace

std::optional<std::vector<ArmatureData>> parseArmatureExport(
    const std::string& json, const std::string& folder,
    const std::function<std::string(const std::string&)>& resolve, std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto armatures = doc.find("armatures");
    if (armatures == doc.end() || !armatures->is_array() || armatures->empty()) {
        error = "no armatures";
        return std::nullopt;
    }
    std::vector<ArmatureData> result;
    for (const auto& a : *armatures) {
        ArmatureData data;
        // The checks run left to right: operator[] on a const object requires the key to exist, so
        // contains() has to come first.
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
            a["name"].get<std::string>().empty()) {
            error = "an armature without a name";
            return std::nullopt;
        }
        data.name = a["name"].get<std::string>();
        // Positions in data.bones by name. Tracks store these numbers, so the bones must not be
        // reordered afterwards.
        std::map<std::string, int> boneIndex;
        if (!a.contains("bones") || !a["bones"].is_array() || a["bones"].empty()) {
            error = "armature " + data.name + " has no bones";
            return std::nullopt;
        }
        for (const auto& b : a["bones"]) {
            BoneData bone;
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string() ||
                !b.contains("image") || !b["image"].is_string()) {
                error = "a bone of " + data.name + " without a name or image";
                return std::nullopt;
            }
            bone.name = b["name"].get<std::string>();
            const std::string image = b["image"].get<std::string>();
            bone.imagePath = resolve(folder + image);
            // For folder "anim/" and image "arm.png", "anim/arm.png" is tried first and "arm.png"
            // second; with no folder both lookups would be the same.
            if (bone.imagePath.empty() && !folder.empty()) bone.imagePath = resolve(image);
            if (bone.imagePath.empty()) {
                error = "bone " + bone.name + ": picture " + image + " not found";
                return std::nullopt;
            }
            bone.anchorX = number(b, "anchorX").value_or(0.5f);
            bone.anchorY = number(b, "anchorY").value_or(0.5f);
            bone.z = static_cast<int>(number(b, "z").value_or(0));
            for (int i = 0; i < 6; ++i) {
                if (auto v = number(b, kPoseKeys[i])) setPoseValue(bone.rest, i, *v);
            }
            if (boneIndex.count(bone.name)) {
                error = "two bones named " + bone.name;
                return std::nullopt;
            }
            boneIndex[bone.name] = static_cast<int>(data.bones.size());
            data.bones.push_back(std::move(bone));
        }
        if (!a.contains("animations") || !a["animations"].is_array() || a["animations"].empty()) {
            error = "armature " + data.name + " has no animations";
            return std::nullopt;
        }
        for (const auto& m : a["animations"]) {
            AnimationData animation;
            if (!m.is_object()) {
                error = "an animation that is not an object";
                return std::nullopt;
            }
            // A name that is not text reads as none (value() would throw on it).
            if (auto name = m.find("name"); name != m.end() && name->is_string()) {
                animation.name = name->get<std::string>();
            }
            // A missing or unusable duration reads as 0 and is rejected below. Playback needs it
            // positive, since looping wraps the time with fmod() by this value.
            animation.durationSeconds = number(m, "durationSeconds").value_or(0);
            animation.loop =
                m.contains("loop") && m["loop"].is_boolean() ? m["loop"].get<bool>() : true;
            if (animation.durationSeconds <= 0) {
                error = "animation " + animation.name + " has no duration";
                return std::nullopt;
            }
            if (m.contains("tracks") && m["tracks"].is_array()) {
                for (const auto& t : m["tracks"]) {
                    if (!t.is_object() || !t.contains("bone") || !t["bone"].is_string() ||
                        !boneIndex.count(t["bone"].get<std::string>()) ||
                        !t.contains("keyframes") || !t["keyframes"].is_array()) {
                        error = "a track of animation " + animation.name + " names no known bone";
                        return std::nullopt;
                    }
                    std::vector<BoneKeyframe> keys;
                    for (const auto& k : t["keyframes"]) {
                        BoneKeyframe key;
                        auto time = k.is_object() ? number(k, "time") : std::nullopt;
                        if (!time || *time < 0) {
                            error = "a keyframe without a time in " + animation.name;
                            return std::nullopt;
                        }
                        key.timeSeconds = *time;
                        // An absent property stays unset rather than 0, so poseAt() can tell it
                        // from a real zero.
                        for (int i = 0; i < 6; ++i) key.values[i] = number(k, kPoseKeys[i]);
                        keys.push_back(key);
                    }
                    // poseAt() scans in time order. Stability keeps keyframes with equal times in
                    // file order, so the last of them counts from that moment on, which gives a
                    // sudden jump.
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const BoneKeyframe& x, const BoneKeyframe& y) {
                                         return x.timeSeconds < y.timeSeconds;
                                     });
                    // A second track for the same bone replaces the first.
                    animation.tracks[boneIndex[t["bone"].get<std::string>()]] = std::move(keys);
                }
            }
            data.animations.push_back(std::move(animation));
        }
        result.push_back(std::move(data));
    }
    return result;
}

// Finds the keyframes around the time and blends each property in a straight line. With x = 0 at 0
// s and x = 10 at 2 s, a time of 0.5 gives next = 1, t = 0.25 and x = 2.5. Rotation is blended as
// a plain number too, so going from 350 to 10 passes through 180. A bone without keyframes gets
// its rest pose.
BonePose poseAt(const BoneData& bone, const AnimationData& animation, int boneIndex,
                double timeSeconds) {
    auto it = animation.tracks.find(boneIndex);
    if (it == animation.tracks.end() || it->second.empty()) return bone.rest;
    const std::vector<BoneKeyframe>& keys = it->second;
    auto valueOf = [&](const BoneKeyframe& k, int i) {
        // A property the keyframe leaves unset blends to or from the rest value; neighbouring
        // keyframes that do set it are not consulted.
        return k.values[i].value_or(poseValue(bone.rest, i));
    };
    BonePose pose = bone.rest;
    // Ends as the index of the first keyframe later than the time. 0 means before all of them and
    // keys.size() means at or after the last; in both cases the nearest keyframe is held.
    size_t next = 0;
    while (next < keys.size() && keys[next].timeSeconds <= timeSeconds) ++next;
    for (int i = 0; i < 6; ++i) {
        float v;
        if (next == 0) {
            v = valueOf(keys.front(), i);
        } else if (next == keys.size()) {
            v = valueOf(keys.back(), i);
        } else {
            const BoneKeyframe& a = keys[next - 1];
            const BoneKeyframe& b = keys[next];
            const double span = b.timeSeconds - a.timeSeconds;
            const double t = span > 0 ? (timeSeconds - a.timeSeconds) / span : 1.0;
            v = static_cast<float>(valueOf(a, i) + (valueOf(b, i) - valueOf(a, i)) * t);
        }
        setPoseValue(pose, i, v);
    }
    return pose;
}

}  // namespace engine
