/*
 * Checks the menu's generated armature animation and the parser that reads it. The fixture loads
 * the real export through the engine's file lookup; one of its tests looks at the structure, the
 * other samples the bones' poses over time and works out where the pictures' corners land. The
 * remaining tests feed the parser JSON written in place, with numbers out of range or values of
 * the wrong kind, and need no generated files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/scene/ArmatureExport.h"

namespace {

constexpr const char* kExport = "picture/NewAnimation/NewAnimation.ExportJson";

// The generated export, read with the engine's own parser over the app's resource lookup.
class SongPlayingAnimation : public ::testing::Test {
  protected:
    // The members below are already built when this body runs, so files is installed in the
    // engine's context before the lookup. A failed parse leaves parsed empty, and the tests assert
    // it before reading it.
    SongPlayingAnimation() {
        files.setResourceRoot(DRUMKIT_TEST_RESOURCES);
        files.setSearchPaths({"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
        const std::string path = files.fullPathForFilename(kExport);
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // The parser gets the export's folder with its final slash, cut from the full path. If
        // path holds no slash, find_last_of gives npos, npos + 1 wraps to 0 and the folder is an
        // empty string.
        parsed = engine::parseArmatureExport(
            text, path.substr(0, path.find_last_of('/') + 1),
            [this](const std::string& name) { return files.fullPathForFilename(name); }, error);
    }

    engine::FileUtils files;
    // Declared after files because members are destroyed in reverse order: the slot goes first,
    // while the object it points at still exists.
    engine::ScopedSlot<engine::FileUtils> installed{&engine::Context::fileUtils, &files};
    std::string error;
    std::optional<std::vector<engine::ArmatureData>> parsed;
};

}  // namespace

TEST_F(SongPlayingAnimation, LoadsAsTheArmatureTheMenuCreates) {
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->size(), 1u);
    const engine::ArmatureData& arm = parsed->front();
    EXPECT_EQ(arm.name, "NewAnimation");
    ASSERT_FALSE(arm.animations.empty());
    EXPECT_TRUE(arm.animations[0].loop);
    EXPECT_GT(arm.animations[0].durationSeconds, 0.5);
    EXPECT_GE(arm.bones.size(), 3u);
    EXPECT_FALSE(arm.animations[0].tracks.empty()) << "something moves";
}

// Every bone, at every moment of animation 0, stays on the 100 x 100 menu key it stands on
// (the armature's origin is the key's centre), and the loop closes without a visible jump.
TEST_F(SongPlayingAnimation, StaysInsideItsMenuKeyAndLoopsSeamlessly) {
    ASSERT_TRUE(parsed) << error;
    const engine::ArmatureData& arm = parsed->front();
    const engine::AnimationData& anim = arm.animations[0];
    for (size_t i = 0; i < arm.bones.size(); ++i) {
        const engine::BoneData& bone = arm.bones[i];
        SCOPED_TRACE(bone.name);
        const engine::ImageResult image = engine::decodeImageFile(bone.imagePath);
        ASSERT_TRUE(image.image);
        const double w = image.image->width, h = image.image->height;
        // Steps of 1/64 of the duration give 65 moments, both ends included; the 1e-9 keeps the
        // last one in when the repeated addition rounds slightly above the duration.
        for (double t = 0; t <= anim.durationSeconds + 1e-9; t += anim.durationSeconds / 64) {
            const engine::BonePose p = engine::poseAt(bone, anim, static_cast<int>(i), t);
            if (p.opacity < 1) continue;
            const double r = p.rotation * M_PI / 180;
            for (double cx : {0.0, 1.0}) {
                for (double cy : {0.0, 1.0}) {
                    // u and v run from the bone's anchor to one corner of its picture, in scaled
                    // pixels. The rotation then turns that offset about p: at 90 degrees, u = 10
                    // and v = 0 land at (p.x, p.y - 10). Four corners are enough, since the rest
                    // of a rotated rectangle lies between them.
                    const double u = (cx - bone.anchorX) * w * p.scaleX;
                    const double v = (cy - bone.anchorY) * h * p.scaleY;
                    const double x = p.x + u * std::cos(r) + v * std::sin(r);
                    const double y = p.y - u * std::sin(r) + v * std::cos(r);
                    EXPECT_LE(std::abs(x), 50.0) << "at " << t << " s";
                    EXPECT_LE(std::abs(y), 50.0) << "at " << t << " s";
                }
            }
        }
        const engine::BonePose start = engine::poseAt(bone, anim, static_cast<int>(i), 0);
        const engine::BonePose end =
            engine::poseAt(bone, anim, static_cast<int>(i), anim.durationSeconds);
        EXPECT_NEAR(start.opacity, end.opacity, 1e-2);
        if (start.opacity < 1) continue;  // an invisible bone may jump back unseen
        EXPECT_NEAR(start.x, end.x, 1e-3);
        EXPECT_NEAR(start.y, end.y, 1e-3);
        EXPECT_NEAR(start.rotation, end.rotation, 1e-3);
        EXPECT_NEAR(start.scaleX, end.scaleX, 1e-3);
        EXPECT_NEAR(start.scaleY, end.scaleY, 1e-3);
    }
}

// Numbers too large for any pose (or for a float) read as absent, so every pose stays finite
// however the keyframes are blended.
TEST(AnimationExport, NumbersOutOfRangeReadAsAbsent) {
    // 1e300 and -3.5e38 do not fit a float, whose largest value is about 3.4e38. 3e38 and -3e38 do
    // fit, but their difference does not, so blending them could give infinity. The rotation of 45
    // is an ordinary value and has to survive beside the refused ones.
    const std::string json = R"({"armatures": [{"name": "a",
        "bones": [{"name": "b", "image": "b.png", "x": 1e300, "y": -3.5e38, "z": 1e30,
                   "rotation": 45, "opacity": 1e7}],
        "animations": [{"name": "m", "durationSeconds": 1,
            "tracks": [{"bone": "b", "keyframes": [{"time": 0, "x": 3e38, "scaleX": 2},
                                                   {"time": 1, "x": -3e38, "scaleX": -1e9}]}]}]}]})";
    std::string error;
    const auto parsed = engine::parseArmatureExport(
        json, "/x/", [](const std::string& name) { return name; }, error);
    ASSERT_TRUE(parsed) << error;
    const engine::BoneData& bone = parsed->front().bones.front();
    EXPECT_EQ(bone.rest.x, 0.0f);
    EXPECT_EQ(bone.rest.y, 0.0f);
    EXPECT_EQ(bone.z, 0);
    EXPECT_EQ(bone.rest.rotation, 45.0f);
    EXPECT_EQ(bone.rest.opacity, 255.0f);
    const engine::AnimationData& animation = parsed->front().animations.front();
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        const engine::BonePose pose = engine::poseAt(bone, animation, 0, t);
        for (float v : {pose.x, pose.y, pose.rotation, pose.scaleX, pose.scaleY, pose.opacity}) {
            EXPECT_TRUE(std::isfinite(v)) << t;
        }
        EXPECT_EQ(pose.x, 0.0f) << t;
        // The second key's scaleX of -1e9 counts as absent and becomes 1, so the blend runs from 2
        // to 1: at t = 0.25 it is 1.75.
        EXPECT_FLOAT_EQ(pose.scaleX, 2.0f - static_cast<float>(t) * 1.0f) << t;
    }
    // A keyframe time beyond the range has no time at all: the export is refused.
    const std::string lateKey = R"({"armatures": [{"name": "a", "bones": [{"name": "b",
        "image": "b.png"}], "animations": [{"name": "m", "durationSeconds": 1, "tracks":
        [{"bone": "b", "keyframes": [{"time": 1e300}]}]}]}]})";
    EXPECT_FALSE(engine::parseArmatureExport(
        lateKey, "/x/", [](const std::string& name) { return name; }, error));
}

// Values of the wrong kind are refused or read as absent, never thrown out of the reader (an
// escaped exception would end the program from the loader thread).
TEST(AnimationExport, ValuesOfTheWrongKindDoNotThrow) {
    for (const char* animation :
         {R"({"name": true, "durationSeconds": 1})", R"({"name": 3, "durationSeconds": 1})",
          R"({"name": null, "durationSeconds": "1"})", R"({"name": "m", "loop": 1,
             "durationSeconds": 1, "tracks": [{"bone": "b", "keyframes": [{"time": "0"}]}]})"}) {
        const std::string json = std::string(R"({"armatures": [{"name": "a", "bones": [{"name":
            "b", "image": "b.png"}], "animations": [)") +
                                 animation + "]}]}";
        std::string error;
        // The return value is ignored: a refusal and a successful read both pass, and only an
        // exception fails.
        EXPECT_NO_THROW(engine::parseArmatureExport(
            json, "/x/", [](const std::string& name) { return name; }, error))
            << animation;
    }
}
