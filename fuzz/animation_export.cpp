// Any text as the skeletal animation export: armatures whose numbers are all finite, or an
// error message; never a crash, a hang or an unbounded allocation.

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/scene/ArmatureExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto armatures = engine::parseArmatureExport(
        json, "/fuzz/", [](const std::string& name) { return "/fuzz/" + name; }, error);
    if (!armatures) {
        fuzzsupport::check(!error.empty(), "a refusal without a reason");
        return 0;
    }
    // Posing every bone of every animation at a few times must give finite numbers.
    for (const engine::ArmatureData& armature : *armatures) {
        for (const engine::AnimationData& animation : armature.animations) {
            for (size_t bone = 0; bone < armature.bones.size(); ++bone) {
                for (double t : {0.0, 0.5, 1e9}) {
                    const engine::BonePose pose =
                        engine::poseAt(armature.bones[bone], animation, static_cast<int>(bone), t);
                    for (float value :
                         {pose.x, pose.y, pose.rotation, pose.scaleX, pose.scaleY, pose.opacity}) {
                        fuzzsupport::check(std::isfinite(value), "a pose that is not a number");
                    }
                }
            }
        }
    }
    return 0;
}
