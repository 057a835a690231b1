#pragma once

#include <string>
#include <vector>

// The "song playing" skeletal animation and its export file (NewAnimation.ExportJson) in the
// format the engine's armature player reads (ANIMATION_FORMAT.md beside this file). pose() is a
// reference evaluation of that format, used here to draw preview frames.

namespace assetgen {

// Values of the animated properties of one bone.
struct BonePose {
    double x = 0, y = 0;  // points, y up, from the armature's origin to the bone's anchor
    double rotation = 0;  // degrees, clockwise on screen
    double scaleX = 1, scaleY = 1;
    double opacity = 255;  // 0..255
};

struct Bone {
    std::string name;
    std::string image;  // picture file next to the export
    double anchorX = 0.5, anchorY = 0.5;
    int z = 0;
    BonePose rest;
};

enum class Property { X, Y, Rotation, ScaleX, ScaleY, Opacity };

struct Keyframe {
    double time = 0;
    std::vector<std::pair<Property, double>> values;  // properties left out take the rest value
};

struct Track {
    std::string bone;
    std::vector<Keyframe> keyframes;
};

struct ArmatureAnimation {
    std::string name;
    double durationSeconds = 0;
    bool loop = true;
    std::vector<Track> tracks;
};

struct Texture {
    std::string name;
    int width = 0, height = 0;
};

struct Armature {
    std::string name;
    std::vector<Texture> textures;  // the pictures the bones use (written as separate files)
    std::vector<Bone> bones;
    std::vector<ArmatureAnimation> animations;
};

// The animation that stands on the "song playing" menu key: equaliser bars over a pulsing glow
// with a note drifting up, looping every 1.6 s, inside about 64 x 56 points around its origin.
Armature songPlayingArmature();

// The export file's text (JSON, two-space indent, stable key order).
std::string exportJson(const Armature& armature);

// A bone as drawn at some time: its transform (a b c d tx ty, mapping bone-local points with y
// up to armature points with y up), opacity (0..1) and picture.
struct DrawnBone {
    std::string image;
    double anchorX, anchorY;
    double a, b, c, d, tx, ty;
    double opacity;
};

// Evaluates animation `index` at `seconds` and returns the bones in draw order.
std::vector<DrawnBone> pose(const Armature& armature, size_t index, double seconds);

}  // namespace assetgen
