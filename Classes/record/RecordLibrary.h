#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// The recordings in a folder, as the recording library lists them: display names, newest first,
// and each one's length, read only when a row asks for it and remembered while its file is
// unchanged, so opening a folder of a thousand recordings reads no recording at all.
// Main thread only (lengths are read through the engine's property-list reader).

// The recordings in `folder`: every regular file whose name is at least five bytes long, ends
// with "plist" and that reads as a recording (readsAsRecording), by its name up to its last ".",
// sorted in descending byte order. The folder is made when it is missing; a folder that still
// cannot be read gives an empty list.
std::vector<std::string> getFilePathAtVec(const std::string& folder);

// Whether the file at `path` reads as a recording, judged from its first few kilobytes only (a
// listing stays cheap): an XML property list whose root dictionary begins with a recording's
// key ("bgMusic" or an entry number) holding a dictionary. A text file, an empty file, a
// settings list or a binary list does not. Never blocks (a pipe is no recording).
bool readsAsRecording(const std::string& path);

class RecordLibrary {
  public:
    // `folder` ends with '/'.
    explicit RecordLibrary(std::string folder) : m_folder(std::move(folder)) {}

    // Lists the folder again (getFilePathAtVec).
    void reload();
    const std::vector<std::string>& names() const { return m_names; }
    int count() const { return static_cast<int>(m_names.size()); }
    const std::string& folder() const { return m_folder; }

    // The length in seconds of the recording file `fileName` (a bare name) in the folder; 0 when
    // it is missing or unreadable.
    double lengthOf(const std::string& fileName);

    // How many files lengthOf has read (not counting answers it remembered).
    int64_t filesRead() const { return m_filesRead; }

  private:
    struct Known {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        double lengthSeconds = 0;
    };

    std::string m_folder;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, Known> m_lengths;
    int64_t m_filesRead = 0;
};
