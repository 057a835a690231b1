/*
 * Builds a small keyframed skeletal animation in memory, writes it out as JSON, and works out
 * where the bones stand at a given time. songPlayingArmature() supplies the data, while
 * exportJson() and pose() read an Armature without changing it. Keyframes hold sparse lists of
 * property and value: the export writes those lists as they stand, and pose() fills the gaps from
 * the bone's rest pose before blending two keys. Tracks find their bone by name, so the two names
 * must agree.
 */
#include "Animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// These strings become the keys of a keyframe in exportJson(), so changing one changes the file
// format.
const char* propertyName(Property p) {
    switch (p) {
        case Property::X:
            return "x";
        case Property::Y:
            return "y";
        case Property::Rotation:
            return "rotation";
        case Property::ScaleX:
            return "scaleX";
        case Property::ScaleY:
            return "scaleY";
        case Property::Opacity:
            return "opacity";
    }
    return "";
}

// Returns a reference into the pose so that keyPose() can assign through it.
double& propertyOf(BonePose& pose, Property p) {
    switch (p) {
        case Property::X:
            return pose.x;
        case Property::Y:
            return pose.y;
        case Property::Rotation:
            return pose.rotation;
        case Property::ScaleX:
            return pose.scaleX;
        case Property::ScaleY:
            return pose.scaleY;
        case Property::Opacity:
            return pose.opacity;
    }
    return pose.x;
}

// Rounds to three decimals. This also tidies products such as 3 * 0.2, which is 0.6000000000000001
// as a double and comes back as 0.6.
double rounded(double v) {
    return std::round(v * 1000) / 1000;
}

// Lays the key's values over the rest pose. If a property is listed twice, the later entry wins.
BonePose keyPose(const Bone& bone, const Keyframe& key) {
    BonePose p = bone.rest;
    for (const auto& [property, value] : key.values) propertyOf(p, property) = value;
    return p;
}

}  // namespace

Armature songPlayingArmature() {
    Armature arm;
    arm.name = "NewAnimation";
    arm.textures = {{"NewAnimation_bar.png", 12, 44},
                    {"NewAnimation_glow.png", 84, 84},
                    {"NewAnimation_note.png", 22, 28}};

    // The glow keeps the default z of 0, which puts it behind the bars (1) and the note (2).
    Bone glow;
    glow.name = "glow";
    glow.image = "NewAnimation_glow.png";
    glow.rest.y = -2;
    glow.rest.scaleX = glow.rest.scaleY = 0.7;
    glow.rest.opacity = 120;
    arm.bones.push_back(glow);

    const int barCount = 5;
    for (int i = 0; i < barCount; ++i) {
        Bone bar;
        bar.name = "bar" + std::to_string(i);
        bar.image = "NewAnimation_bar.png";
        bar.anchorY = 0;  // bars grow from their foot
        bar.z = 1;
        // Centres the row on the middle bar: i = 0 to 4 gives x = -25, -12.5, 0, 12.5 and 25.
        bar.rest.x = (i - 2) * 12.5;
        bar.rest.y = -22;
        bar.rest.scaleY = 0.5;
        arm.bones.push_back(bar);
    }

    Bone note;
    note.name = "note";
    note.image = "NewAnimation_note.png";
    note.z = 2;
    note.rest.x = 20;
    note.rest.y = 6;
    note.rest.scaleX = note.rest.scaleY = 0.6;
    note.rest.opacity = 0;
    arm.bones.push_back(note);

    ArmatureAnimation play;
    play.name = "playing";
    play.durationSeconds = 1.6;
    play.loop = true;
    // Each bar bounces through its own sequence of levels; every sequence ends on the value it
    // starts with, so the loop is seamless.
    const double levels[barCount][8] = {
        {0.35, 0.80, 0.55, 0.95, 0.40, 0.70, 0.30, 0.60},
        {0.70, 0.45, 1.00, 0.60, 0.85, 0.35, 0.75, 0.50},
        {0.95, 0.60, 0.75, 0.40, 1.00, 0.65, 0.90, 0.55},
        {0.50, 0.90, 0.40, 0.80, 0.55, 1.00, 0.45, 0.70},
        {0.30, 0.55, 0.75, 0.35, 0.65, 0.45, 0.85, 0.40},
    };
    for (int i = 0; i < barCount; ++i) {
        Track track;
        track.bone = "bar" + std::to_string(i);
        for (int k = 0; k <= 8; ++k) {
            // Nine keys span 0 to 1.6 s. k % 8 makes the ninth reuse the first level, so bar 0
            // starts and ends at 0.35.
            track.keyframes.push_back({rounded(k * 0.2), {{Property::ScaleY, levels[i][k % 8]}}});
        }
        play.tracks.push_back(track);
    }
    Track glowTrack{"glow", {}};
    for (int k = 0; k <= 4; ++k) {
        // Odd keys are the peaks, so the scale runs 0.65, 0.8, 0.65, 0.8, 0.65: two pulses per
        // loop, ending where it began.
        const bool high = k % 2 == 1;
        glowTrack.keyframes.push_back({rounded(k * 0.4),
                                       {{Property::ScaleX, high ? 0.8 : 0.65},
                                        {Property::ScaleY, high ? 0.8 : 0.65},
                                        {Property::Opacity, high ? 170 : 100}}});
    }
    play.tracks.push_back(glowTrack);
    Track noteTrack{"note", {}};
    // This track does not return to its starting place; opacity 0 at both ends hides the jump from
    // (26, 26) back to (20, 4). Scale is not keyed, so it stays at the rest value of 0.6.
    noteTrack.keyframes = {
        {0.0,
         {{Property::X, 20}, {Property::Y, 4}, {Property::Rotation, -12}, {Property::Opacity, 0}}},
        {0.4,
         {{Property::X, 22}, {Property::Y, 10}, {Property::Rotation, 0}, {Property::Opacity, 230}}},
        {1.2,
         {{Property::X, 25},
          {Property::Y, 22},
          {Property::Rotation, 14},
          {Property::Opacity, 160}}},
        {1.6,
         {{Property::X, 26}, {Property::Y, 26}, {Property::Rotation, 18}, {Property::Opacity, 0}}},
    };
    play.tracks.push_back(noteTrack);
    arm.animations.push_back(play);
    return arm;
}

std::string exportJson(const Armature& arm) {
    using Json = nlohmann::ordered_json;
    // Starting from array() makes an empty list come out as [], where a default-constructed value
    // would be written as null.
    Json bones = Json::array();
    for (const auto& b : arm.bones) {
        bones.push_back({{"name", b.name},
                         {"image", b.image},
                         {"x", rounded(b.rest.x)},
                         {"y", rounded(b.rest.y)},
                         {"anchorX", rounded(b.anchorX)},
                         {"anchorY", rounded(b.anchorY)},
                         {"z", b.z},
                         {"rotation", rounded(b.rest.rotation)},
                         {"scaleX", rounded(b.rest.scaleX)},
                         {"scaleY", rounded(b.rest.scaleY)},
                         {"opacity", rounded(b.rest.opacity)}});
    }
    Json animations = Json::array();
    for (const auto& a : arm.animations) {
        Json tracks = Json::array();
        for (const auto& t : a.tracks) {
            Json keys = Json::array();
            for (const auto& k : t.keyframes) {
                Json key;
                key["time"] = rounded(k.time);
                for (const auto& [property, value] : k.values)
                    key[propertyName(property)] = rounded(value);
                keys.push_back(key);
            }
            tracks.push_back({{"bone", t.bone}, {"keyframes", keys}});
        }
        animations.push_back({{"name", a.name},
                              {"durationSeconds", rounded(a.durationSeconds)},
                              {"loop", a.loop},
                              {"tracks", tracks}});
    }
    Json root;
    root["format"] = "drumkit-armature";
    root["version"] = 1;
    // array() keeps the outer level a list even though it holds a single armature. The texture
    // list is not exported; bones refer to their pictures by image name.
    root["armatures"] =
        Json::array({{{"name", arm.name}, {"bones", bones}, {"animations", animations}}});
    return root.dump(2) + "\n";
}

std::vector<DrawnBone> pose(const Armature& arm, size_t index, double seconds) {
    // at() throws std::out_of_range for an index past the last animation.
    const ArmatureAnimation& anim = arm.animations.at(index);
    double t = seconds;
    if (anim.loop) {
        // fmod keeps the sign of its first argument, hence the correction below: in a 1.6 s loop,
        // -0.4 becomes 1.2, and 1.6 itself wraps to 0.
        t = std::fmod(seconds, anim.durationSeconds);
        if (t < 0) t += anim.durationSeconds;
    } else {
        t = std::clamp(seconds, 0.0, anim.durationSeconds);
    }
    std::vector<std::pair<const Bone*, BonePose>> bones;
    for (const auto& bone : arm.bones) {
        BonePose p = bone.rest;
        // The first track with the bone's name counts. A bone with no track, or with an empty one,
        // stays at rest.
        const auto track = std::find_if(anim.tracks.begin(), anim.tracks.end(),
                                        [&](const Track& tr) { return tr.bone == bone.name; });
        if (track != anim.tracks.end() && !track->keyframes.empty()) {
            const auto& keys = track->keyframes;
            if (t <= keys.front().time) {
                p = keyPose(bone, keys.front());
            } else if (t >= keys.back().time) {
                p = keyPose(bone, keys.back());
            } else {
                // Keys must be sorted by time. The search cannot run off the end, because t is
                // below the last key's time here. It stops with keys[k].time <= t < keys[k +
                // 1].time, so the divisor below is above zero even if two keys share a time.
                size_t k = 0;
                while (keys[k + 1].time <= t) ++k;
                const BonePose p0 = keyPose(bone, keys[k]);
                const BonePose p1 = keyPose(bone, keys[k + 1]);
                // For the note at t = 0.5, between the keys at 0.4 and 1.2, f is 0.125 and y
                // becomes 10 + 12 * 0.125 = 11.5.
                const double f = (t - keys[k].time) / (keys[k + 1].time - keys[k].time);
                p.x = p0.x + (p1.x - p0.x) * f;
                p.y = p0.y + (p1.y - p0.y) * f;
                // Angles blend as plain numbers, without taking the shorter way round: 350 to 10
                // would turn back through 180.
                p.rotation = p0.rotation + (p1.rotation - p0.rotation) * f;
                p.scaleX = p0.scaleX + (p1.scaleX - p0.scaleX) * f;
                p.scaleY = p0.scaleY + (p1.scaleY - p0.scaleY) * f;
                p.opacity = p0.opacity + (p1.opacity - p0.opacity) * f;
            }
        }
        bones.push_back({&bone, p});
    }
    // Children are drawn by z, then in the order they were added.
    std::stable_sort(bones.begin(), bones.end(),
                     [](const auto& x, const auto& y) { return x.first->z < y.first->z; });
    std::vector<DrawnBone> out;
    for (const auto& [bone, p] : bones) {
        // Clockwise rotation in a y-up frame, then scale: T * R * S.
        const double r = p.rotation * kPi / 180;
        // The bone's x axis maps to (a, b) and its y axis to (c, d). At 90 degrees and scale 1,
        // (1, 0) goes to (0, -1), a clockwise turn with y up.
        out.push_back({bone->image, bone->anchorX, bone->anchorY, std::cos(r) * p.scaleX,
                       -std::sin(r) * p.scaleX, std::sin(r) * p.scaleY, std::cos(r) * p.scaleY, p.x,
                       p.y, std::clamp(p.opacity, 0.0, 255.0) / 255});
    }
    return out;
}

}  // namespace assetgen
