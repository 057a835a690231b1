#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// Skeletal animation: bones (pictures) moved by keyframed animations, from an export file (the
// format is described in tools/assetgen/ANIMATION_FORMAT.md). The data manager loads exports;
// an Armature node shows one armature and plays its animations with their own looping.
// Main thread only. The data manager's asynchronous loads read and parse on a loader thread of
// its own, which never sees the callers' callbacks.

namespace engine {

class FileUtils;
class MainThreadQueue;
class Texture;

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

class ArmatureDataManager {
  public:
    using Callback = std::function<void(float progress)>;

    // Names resolve through the file lookup (without one, names are paths); asynchronous loads
    // report through the main-thread queue. Both must outlive the manager.
    explicit ArmatureDataManager(MainThreadQueue& mainThread, const FileUtils* files = nullptr);
    // Stops the loader thread once the export it is reading is parsed; callbacks of loads still
    // outstanding are dropped (on the calling thread, with whatever they hold).
    ~ArmatureDataManager();
    ArmatureDataManager(const ArmatureDataManager&) = delete;
    ArmatureDataManager& operator=(const ArmatureDataManager&) = delete;

    // Loads an export now (a resource name or a path); false (logged) when it is missing or
    // malformed. Loading the same file again does nothing and answers as the first time.
    bool addArmatureFileInfo(const std::string& file);
    // Reads and parses an export on the loader thread; `done` runs on the main thread, through
    // the main-thread queue, when it has finished, with progress 1 (also when the
    // file is missing or malformed, which is logged). Each outstanding load counts as a
    // background task of that queue. The callback is kept and run on the main thread only.
    void addArmatureFileInfoAsync(const std::string& file, Callback done);
    const ArmatureData* find(const std::string& armatureName) const;

  private:
    struct Loader;
    void adopt(const std::string& key, std::vector<ArmatureData> armatures);
    void finishAsync(const std::string& key, std::optional<std::vector<ArmatureData>> parsed,
                     const std::string& error);

    MainThreadQueue& m_mainThread;
    const FileUtils* m_files;
    std::map<std::string, bool> m_loadedFiles;
    std::map<std::string, ArmatureData> m_armatures;
    std::map<std::string, std::vector<Callback>> m_waiting;  // by export path
    std::shared_ptr<Loader> m_loader;
};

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
