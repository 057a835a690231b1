#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// A read-only folder's files held in memory, so that any thread reads them without the file
// system. In the browser the files live on the page's thread and every file call of a worker
// thread waits until that thread is free; the loaders that run while the page's thread opens the
// canvas and the sound read the held bytes instead. The file lookup, the picture decoder and the
// sound files ask residentFiles() first; without a held folder (the desktop program) they use the
// file system as ever.

namespace engine {

class ResidentFiles {
  public:
    // Every regular file under `folder` (an absolute path), read whole; nullptr with the reason
    // in `error` when the folder or one of its files cannot be read.
    static std::unique_ptr<const ResidentFiles> read(const std::string& folder, std::string& error);

    // True when `path` lies inside the folder: find() then answers for it, file or not.
    bool covers(std::string_view path) const;
    // The bytes of the file at `path` (absolute; repeated slashes and "./" steps allowed), or
    // nullptr when the folder has no file there.
    const std::string* find(std::string_view path) const;

    size_t fileCount() const { return m_files.size(); }
    size_t byteCount() const { return m_bytes; }

  private:
    // `path` relative to the folder with its redundant steps taken out; empty when it is not
    // inside the folder or steps up out of a folder ("..").
    std::string relative(std::string_view path) const;

    std::string m_folder;                                  // ends with '/'
    std::unordered_map<std::string, std::string> m_files;  // by relative path
    size_t m_bytes = 0;
};

// The files held for the rest of the program, or nullptr. Any thread.
const ResidentFiles* residentFiles();
// Holds `files` for the rest of the program: other threads may read them at any time, so they are
// never freed (a later call hides them from new lookups but keeps them). Main thread, before the
// threads that read files start.
void holdResidentFiles(std::unique_ptr<const ResidentFiles> files);

}  // namespace engine
