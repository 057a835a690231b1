#include "engine/scene/Armature.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeDump.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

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

std::optional<float> number(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kLargestNumber) return std::nullopt;
    return static_cast<float>(v);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads and parses an export at a full path. Uses only the file lookup's const functions, which
// any thread may call.
std::optional<std::vector<ArmatureData>> readExport(const FileUtils* files, const std::string& path,
                                                    std::string& error) {
    const std::string text = files ? files->getStringFromFile(path) : std::string();
    return parseArmatureExport(
        text, folderOf(path),
        [files](const std::string& n) { return files ? files->fullPathForFilename(n) : n; }, error);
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
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
            a["name"].get<std::string>().empty()) {
            error = "an armature without a name";
            return std::nullopt;
        }
        data.name = a["name"].get<std::string>();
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
                        for (int i = 0; i < 6; ++i) key.values[i] = number(k, kPoseKeys[i]);
                        keys.push_back(key);
                    }
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const BoneKeyframe& x, const BoneKeyframe& y) {
                                         return x.timeSeconds < y.timeSeconds;
                                     });
                    animation.tracks[boneIndex[t["bone"].get<std::string>()]] = std::move(keys);
                }
            }
            data.animations.push_back(std::move(animation));
        }
        result.push_back(std::move(data));
    }
    return result;
}

BonePose poseAt(const BoneData& bone, const AnimationData& animation, int boneIndex,
                double timeSeconds) {
    auto it = animation.tracks.find(boneIndex);
    if (it == animation.tracks.end() || it->second.empty()) return bone.rest;
    const std::vector<BoneKeyframe>& keys = it->second;
    auto valueOf = [&](const BoneKeyframe& k, int i) {
        return k.values[i].value_or(poseValue(bone.rest, i));
    };
    BonePose pose = bone.rest;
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

// --- Data manager ---

// The loader thread and its jobs. Lives as long as the manager or a posted completion needs it;
// completions that arrive after the manager died see `manager == nullptr` and do nothing.
// A job carries paths and pointers only; callbacks stay with the manager on the main thread.
struct ArmatureDataManager::Loader {
    struct Job {
        std::string path;
    };
    struct Result {
        std::optional<std::vector<ArmatureData>> armatures;
        std::string error;
    };

    Loader(MainThreadQueue& mainThread, const FileUtils* lookup)
        : queue(mainThread), files(lookup) {}

    MainThreadQueue& queue;
    const FileUtils* const files;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
    ArmatureDataManager* manager = nullptr;  // main thread only

    void run(std::weak_ptr<Loader> self) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // std::function needs a copyable closure; the parsed armatures travel in a shared_ptr.
            auto result = std::make_shared<Result>();
            result->armatures = readExport(files, job.path, result->error);
            queue.post([self, result, path = job.path] {
                std::shared_ptr<Loader> loader = self.lock();
                if (!loader || !loader->manager) return;
                loader->manager->finishAsync(path, std::move(result->armatures), result->error);
            });
            queue.endTask();
        }
    }
};

ArmatureDataManager::ArmatureDataManager(MainThreadQueue& mainThread, const FileUtils* files)
    : m_mainThread(mainThread),
      m_files(files),
      m_loader(std::make_shared<Loader>(mainThread, files)) {
    m_loader->manager = this;
}

ArmatureDataManager::~ArmatureDataManager() {
    m_loader->manager = nullptr;
    std::deque<Loader::Job> dropped;
    {
        std::lock_guard lock(m_loader->mutex);
        m_loader->stopping = true;
        dropped.swap(m_loader->jobs);
    }
    m_loader->wake.notify_all();
    if (m_loader->thread.joinable()) m_loader->thread.join();
    // Loads that never started still count as tasks of their queue.
    for (size_t i = 0; i < dropped.size(); ++i) m_mainThread.endTask();
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    const std::string path = m_files ? m_files->fullPathForFilename(file) : file;
    if (path.empty()) {
        log("Armature: export %s not found", file.c_str());
        return false;
    }
    auto known = m_loadedFiles.find(path);
    if (known != m_loadedFiles.end()) return known->second;
    std::string error;
    auto parsed = readExport(m_files, path, error);
    if (!parsed) {
        log("Armature: export %s is malformed: %s", path.c_str(), error.c_str());
        m_loadedFiles[path] = false;
        return false;
    }
    adopt(path, std::move(*parsed));
    return true;
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& file, Callback done) {
    const std::string path = m_files ? m_files->fullPathForFilename(file) : file;
    std::weak_ptr<Loader> weak = m_loader;
    auto report = [weak, done = std::move(done)](float progress) {
        std::shared_ptr<Loader> loader = weak.lock();
        if (loader && loader->manager && done) done(progress);
    };

    if (path.empty() || m_loadedFiles.count(path)) {
        if (path.empty()) log("Armature: export %s not found", file.c_str());
        m_mainThread.post([report] { report(1.0f); });
        return;
    }
    std::vector<Callback>& waiting = m_waiting[path];
    waiting.push_back(std::move(report));
    if (waiting.size() > 1) return;  // the file is already being read

    m_mainThread.beginTask();
    {
        std::lock_guard lock(m_loader->mutex);
        m_loader->jobs.push_back({path});
        if (!m_loader->thread.joinable()) {
            m_loader->thread = std::thread(&Loader::run, m_loader.get(), std::weak_ptr(m_loader));
        }
    }
    m_loader->wake.notify_one();
}

void ArmatureDataManager::finishAsync(const std::string& key,
                                      std::optional<std::vector<ArmatureData>> parsed,
                                      const std::string& error) {
    // A synchronous load of the same file may have finished first; its result stands.
    if (!m_loadedFiles.count(key)) {
        if (parsed) {
            adopt(key, std::move(*parsed));
        } else {
            log("Armature: export %s is malformed: %s", key.c_str(), error.c_str());
            m_loadedFiles[key] = false;
        }
    }
    auto node = m_waiting.extract(key);
    if (node.empty()) return;
    for (Callback& callback : node.mapped()) callback(1.0f);
}

void ArmatureDataManager::adopt(const std::string& key, std::vector<ArmatureData> armatures) {
    m_loadedFiles[key] = true;
    for (ArmatureData& a : armatures) {
        const std::string name = a.name;
        m_armatures[name] = std::move(a);
    }
}

const ArmatureData* ArmatureDataManager::find(const std::string& armatureName) const {
    auto it = m_armatures.find(armatureName);
    return it == m_armatures.end() ? nullptr : &it->second;
}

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
    const AnimationData& animation = m_armature.getData().animations[m_index];
    m_timeSeconds += dt;
    if (m_timeSeconds >= animation.durationSeconds) {
        if (animation.loop) {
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
    m_data = *data;
    setAnchorPoint({0.5f, 0.5f});
    for (const BoneData& bone : m_data.bones) {
        Sprite* sprite = Sprite::create(bone.imagePath);
        if (!sprite) return false;
        sprite->setAnchorPoint({bone.anchorX, bone.anchorY});
        addChild(sprite, bone.z);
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
