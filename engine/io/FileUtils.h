#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The engine's file service (engine::context().fileUtils): finds resources by name through an
// ordered list of folders under a resource root, owns the writable folder, and reads, writes,
// removes and renames files. Paths are UTF-8 byte strings with '/' as separator.
// Threads: the setters are main thread only and must not run while loader threads are busy;
// every const function may be called from any thread.

namespace engine {

class FileUtils {
  public:
    FileUtils() = default;
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // --- Resource lookup ---

    // Sets the folder that resource names and search folders are relative to ("" = the
    // current folder).
    void setResourceRoot(std::string path);
    // The resource root, ending with '/' unless it is "".
    const std::string& getResourceRoot() const { return m_resourceRoot; }
    // Replaces the folders searched for bare names, in lookup order. Relative folders are
    // taken under the resource root; absolute ones as they are.
    void setSearchPaths(std::vector<std::string> folders);
    // The search folders as given, each ending with '/'.
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    // The full path of a resource: a bare name is looked for in each search folder in order and
    // then in the root; a name with a folder of its own is looked for under the root only; an
    // absolute path is taken as it is. "" when no such file exists.
    std::string fullPathForFilename(const std::string& name) const;
    // True when `path` (absolute, or a resource name as above) names an existing regular file.
    bool isFileExist(const std::string& path) const;

    // --- Reading ---

    // The bytes of a file (a full path, or a resource name resolved as above); nullopt when it
    // is missing or cannot be read.
    std::optional<std::string> getDataFromFile(const std::string& path) const;
    // The bytes of a file as text; "" when it is missing or cannot be read.
    std::string getStringFromFile(const std::string& path) const;

    // --- Writable folder ---

    // $XDG_DATA_HOME/<appName>/ when that variable holds an absolute path, else
    // $HOME/.local/share/<appName>/ when HOME is absolute, else the same under the user's home
    // folder from the password database (always ending with '/').
    static std::string defaultWritablePath(std::string_view appName = "drumkit");
    // Uses `folder` as the writable folder from now on (it is created on next use).
    void setWritablePath(std::string folder);
    // The writable folder, ending with '/'; defaultWritablePath() unless one was set. The folder
    // (and its parents) are created on first use, and the temporary files that interrupted
    // saves left in it are removed then (removeStaleTemporaryFiles); a failure to create it is
    // logged once.
    std::string getWritablePath() const;

    // --- Writing (full paths) ---

    // Replaces the file with `bytes` durably and atomically (AtomicFileWriter.h); false on failure.
    bool writeDataToFile(std::string_view bytes, const std::string& fullPath) const;
    // Removes a file; true when it is gone afterwards (also when it never existed).
    bool removeFile(const std::string& fullPath) const;
    // Renames `from` to `to` without ever replacing an existing `to`; false (nothing changed)
    // when `to` exists, `from` is missing or the rename fails.
    bool renameFileNoReplace(const std::string& from, const std::string& to) const;

    // True when `name` is a bare file name: not empty, not "." or "..", and free of '/' and NUL.
    static bool isBareFileName(std::string_view name);

  private:
    std::string m_resourceRoot;
    std::vector<std::string> m_searchPaths;

    mutable std::mutex m_writableMutex;
    std::string m_writablePath;
    mutable bool m_writableReady = false;
};

}  // namespace engine
