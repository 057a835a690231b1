/*
 * Loads armature exports once per resolved path and keeps their armatures by name. Both the
 * synchronous and the asynchronous load read through readExport() and end in adopt() or in a false
 * entry in m_loadedFiles, which marks a malformed file. m_waiting gathers the callbacks of a path
 * whose read is in progress, and finishAsync() takes them out again. Only the reading and parsing
 * run on the worker; the maps are touched on the main thread.
 */
#include "engine/scene/ArmatureDataManager.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Keeps the slash so that a picture name can be appended: "anim/hero.json" gives "anim/", and
// "hero.json" gives an empty string.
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

ArmatureDataManager::ArmatureDataManager(MainThreadQueue& mainThread, const FileUtils* files)
    : m_files(files), m_worker(&mainThread) {}

ArmatureDataManager::~ArmatureDataManager() = default;

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    const std::string path = m_files ? m_files->fullPathForFilename(file) : file;
    if (path.empty()) {
        log("Armature: export %s not found", file.c_str());
        return false;
    }
    auto known = m_loadedFiles.find(path);
    // A malformed file answers false from here without being read again; a missing one left no
    // entry, so it is looked up anew on each call.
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
    if (path.empty() || m_loadedFiles.count(path)) {
        if (path.empty()) log("Armature: export %s not found", file.c_str());
        // There is nothing to read, yet the callback still goes through the queue instead of
        // running inside this call.
        m_worker.post([done] {
            if (done) done(1.0f);
        });
        return;
    }
    std::vector<Callback>& waiting = m_waiting[path];
    waiting.push_back(std::move(done));
    // Three calls during one read leave three callbacks but submit one job. An empty callback is
    // stored too, so the size still shows that a read is under way.
    if (waiting.size() > 1) return;  // the file is already being read

    struct Parsed {
        std::optional<std::vector<ArmatureData>> armatures;
        std::string error;
    };
    m_worker.submit(
        [files = m_files, path] {
            Parsed parsed;
            parsed.armatures = readExport(files, path, parsed.error);
            return parsed;
        },
        [this, path](Parsed parsed) {
            finishAsync(path, std::move(parsed.armatures), parsed.error);
        });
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
    // Taken out of the map before running, so a callback may call back into the manager without
    // disturbing the list being walked.
    auto node = m_waiting.extract(key);
    if (node.empty()) return;
    for (Callback& callback : node.mapped()) {
        if (callback) callback(1.0f);
    }
}

void ArmatureDataManager::adopt(const std::string& key, std::vector<ArmatureData> armatures) {
    m_loadedFiles[key] = true;
    for (ArmatureData& a : armatures) {
        const std::string name = a.name;
        // The last loaded armature of a name wins. It is assigned in place, so a pointer from
        // find() stays valid but then shows the new data.
        m_armatures[name] = std::move(a);
    }
}

bool ArmatureDataManager::isFileLoaded(const std::string& file) const {
    const std::string path = m_files ? m_files->fullPathForFilename(file) : file;
    auto known = m_loadedFiles.find(path);
    return known != m_loadedFiles.end() && known->second;
}

const ArmatureData* ArmatureDataManager::find(const std::string& armatureName) const {
    auto it = m_armatures.find(armatureName);
    return it == m_armatures.end() ? nullptr : &it->second;
}

}  // namespace engine
