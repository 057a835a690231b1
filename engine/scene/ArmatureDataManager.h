#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/BackgroundWorker.h"
#include "engine/scene/ArmatureExport.h"

// The armatures of the exports loaded so far, by name. Main thread only; asynchronous loads read
// and parse on the manager's background worker, which never sees the callers' callbacks.

namespace engine {

class FileUtils;
class MainThreadQueue;

class ArmatureDataManager {
  public:
    using Callback = std::function<void(float progress)>;

    // Names resolve through the file lookup (without one, names are paths); asynchronous loads
    // report through the main-thread queue. Both must outlive the manager.
    explicit ArmatureDataManager(MainThreadQueue& mainThread, const FileUtils* files = nullptr);
    // Waits for the export being parsed; callbacks of loads still outstanding are dropped (on the
    // calling thread, with whatever they hold).
    ~ArmatureDataManager();
    ArmatureDataManager(const ArmatureDataManager&) = delete;
    ArmatureDataManager& operator=(const ArmatureDataManager&) = delete;

    // Loads an export now (a resource name or a path); false (logged) when it is missing or
    // malformed. Loading the same file again does nothing and answers as the first time.
    bool addArmatureFileInfo(const std::string& file);
    // Reads and parses an export on the worker; `done` runs on the main thread, through
    // the main-thread queue, when it has finished, with progress 1 (also when the
    // file is missing or malformed, which is logged). Each outstanding load counts as a
    // background task of that queue. The callback is kept and run on the main thread only.
    void addArmatureFileInfoAsync(const std::string& file, Callback done);
    // True once an export (a resource name or a path) has been read and parsed.
    bool isFileLoaded(const std::string& file) const;
    const ArmatureData* find(const std::string& armatureName) const;

  private:
    void adopt(const std::string& key, std::vector<ArmatureData> armatures);
    void finishAsync(const std::string& key, std::optional<std::vector<ArmatureData>> parsed,
                     const std::string& error);

    const FileUtils* m_files;
    std::map<std::string, bool> m_loadedFiles;
    std::map<std::string, ArmatureData> m_armatures;
    std::map<std::string, std::vector<Callback>> m_waiting;  // by export path
    BackgroundWorker m_worker;  // last: it stops before the maps its completions use go
};

}  // namespace engine
