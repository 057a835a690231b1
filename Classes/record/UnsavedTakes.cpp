/*
 * Keeps private fallback folders for recordings their data folder refused, and brings those
 * recordings back later. A note file in each folder holds the path of its data folder and ties the
 * two together. A map remembers the folders made in this run, so repeated requests share one and a
 * release can find it. Recovery scans the disk instead, since its folders can come from earlier
 * runs. Release and recovery both remove a folder only when nothing but its note is left.
 */
#include "record/UnsavedTakes.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordNames.h"

namespace {

// Folders already on disk are found by this prefix and the note name below, so changing either
// leaves them unfound.
constexpr const char* kPrefix = "drumkit-unsaved-";
constexpr const char* kNoteName = ".data-folder";

std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // A relative path counts as unset, since its meaning would depend on the working directory.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// Where private folders may be made, in order of preference.
std::vector<std::string> parents() {
    std::vector<std::string> found;
    std::string state = absoluteEnv("XDG_STATE_HOME");
    if (state.empty() && !absoluteEnv("HOME").empty())
        state = absoluteEnv("HOME") + "/.local/state";
    if (!state.empty()) found.push_back(state + "/drumkit/unsaved");
    const std::string tmp = absoluteEnv("TMPDIR");
    found.push_back(tmp.empty() ? "/tmp" : tmp);
    return found;
}

// A folder of ours: a real folder (no link), owned by this user, that no one else may enter.
bool isPrivateFolder(const std::string& path) {
    // Callers strip the final '/', because with it lstat would follow a link instead of reporting
    // it. The mask 077 covers group and others: 0700 passes, while 0750 leaves 050 and fails.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

std::string readNote(const std::string& folder) {
    // O_NOFOLLOW refuses a link in the note's place, and O_NONBLOCK keeps the open from hanging if
    // a FIFO stands there.
    const int fd =
        ::open((folder + kNoteName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// The folders kept for `dataFolder` under every parent.
std::vector<std::string> foldersOf(const std::string& dataFolder) {
    std::vector<std::string> found;
    for (const std::string& parent : parents()) {
        DIR* directory = ::opendir(parent.c_str());
        if (!directory) continue;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.rfind(kPrefix, 0) != 0) continue;
            const std::string folder = parent + "/" + name + "/";
            // The owner and mode test runs first, so in a shared place such as /tmp another user's
            // note is not read. The note must match the path exactly, final '/' included.
            if (isPrivateFolder(folder.substr(0, folder.size() - 1)) &&
                readNote(folder) == dataFolder) {
                found.push_back(folder);
            }
        }
        ::closedir(directory);
    }
    return found;
}

bool writeNote(const std::string& folder, const std::string& dataFolder) {
    const int fd = ::open((folder + kNoteName).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // Synced to disk because a later run can find the folder only through this note.
    const bool written = engine::writeAll(fd, dataFolder) && ::fsync(fd) == 0;
    // close stands first so that it runs even when the write failed.
    return ::close(fd) == 0 && written;
}

// Entries of `folder` besides its note.
size_t keptIn(const std::string& folder) {
    size_t left = 0;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != kNoteName) ++left;
        }
        ::closedir(directory);
    }
    return left;
}

void removeIfEmpty(const std::string& folder) {
    // The note goes first because rmdir removes only an empty directory.
    if (keptIn(folder) == 0 && ::unlink((folder + kNoteName).c_str()) == 0) {
        ::rmdir(folder.c_str());
    }
}

// Maps a data folder to the fallback folder made for it, both paths ending with '/'.
std::map<std::string, std::string>& madeThisRun() {
    static std::map<std::string, std::string> folders;
    return folders;
}

}  // namespace

std::string unsavedTakeFolder(const std::string& dataFolder) {
    auto& made = madeThisRun();
    // The remembered folder is tested again, as it may have been removed since; a new one then
    // replaces it in the map.
    if (auto known = made.find(dataFolder);
        known != made.end() && isPrivateFolder(known->second.substr(0, known->second.size() - 1))) {
        return known->second;
    }
    for (const std::string& parent : parents()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        // mkdtemp makes the folder exclusively, mode 0700, under a name no one can guess.
        std::string pattern = parent + "/" + kPrefix + "XXXXXX";
        // mkdtemp writes the final name into the pattern, which holds the real path from here on.
        // On failure the next parent is tried.
        if (!::mkdtemp(pattern.data())) continue;
        const std::string folder = pattern + "/";
        // Without its note recovery could not match the folder to the data folder, so it is
        // removed again.
        if (!writeNote(folder, dataFolder)) {
            std::filesystem::remove_all(pattern, error);
            continue;
        }
        made[dataFolder] = folder;
        return folder;
    }
    engine::log("recording: no folder can keep a take for \"%s\"", dataFolder.c_str());
    return {};
}

bool isUnsavedTakeFolder(const std::string& folder) {
    std::string name = folder;
    while (!name.empty() && name.back() == '/') name.pop_back();
    // Only the last path component is compared, and the disk is not consulted:
    // "/tmp/drumkit-unsaved-abc/" matches, "/tmp/drumkit/" does not.
    const size_t slash = name.rfind('/');
    return name.compare(slash == std::string::npos ? 0 : slash + 1, std::strlen(kPrefix),
                        kPrefix) == 0;
}

void releaseUnsavedTakeFolder(const std::string& dataFolder) {
    auto& made = madeThisRun();
    const auto known = made.find(dataFolder);
    if (known == made.end()) return;
    removeIfEmpty(known->second);
    // Forgotten even when it still holds something: a later request makes a new folder, and
    // recovery finds the old one by its note.
    made.erase(known);
}

JournalRecovery recoverUnsavedTakes(const std::string& dataFolder) {
    JournalRecovery report;
    for (const std::string& folder : foldersOf(dataFolder)) {
        // Journals first: each becomes a recording beside it.
        const JournalRecovery inFolder = recoverRecordJournals(folder);
        // Only movedAside is taken over here. Recordings made from journals are picked up by the
        // loop below and reported once they reach the data folder.
        report.movedAside.insert(report.movedAside.end(), inFolder.movedAside.begin(),
                                 inFolder.movedAside.end());
        // Names are collected first, so that no file is removed while the directory is being read.
        std::vector<std::string> recordings;
        if (DIR* directory = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(directory)) {
                const std::string name = entry->d_name;
                if (name.size() > kRecordExtension.size() && name[0] != '.' &&
                    name.compare(name.size() - kRecordExtension.size(), kRecordExtension.size(),
                                 kRecordExtension) == 0) {
                    recordings.push_back(name);
                }
            }
            ::closedir(directory);
        }
        for (const std::string& name : recordings) {
            engine::Dictionary root;
            // A file that cannot be read as a recording is left in place, which also keeps its
            // folder.
            if (engine::PlistReader::readFile(folder + name, root) != engine::PlistReadResult::ok ||
                !isValidRecording(root)) {
                continue;
            }
            // A copy, since the save may choose another name while the unlink still needs the old
            // one.
            std::string fileName = name;
            // The kept file is unlinked only after a full save, so a stop in between leaves two
            // copies rather than none.
            if (saveRecording(root, dataFolder, fileName) != RecordSaveResult::saved) {
                engine::log("recording: the take \"%s%s\" cannot be brought back yet",
                            folder.c_str(), name.c_str());
                continue;
            }
            ::unlink((folder + name).c_str());
            // The end entry is not a hit: 5 entries report 4 hits. The test for 0 below keeps the
            // unsigned subtraction from wrapping.
            size_t hits = RecordContent::fromDictionary(root).entries().size();
            report.recovered.push_back({fileName, hits > 0 ? hits - 1 : 0});
            engine::log("recording: the take kept in \"%s%s\" is back as \"%s%s\"", folder.c_str(),
                        name.c_str(), dataFolder.c_str(), fileName.c_str());
        }
        removeIfEmpty(folder);  // only when nothing but the note is left
    }
    return report;
}
