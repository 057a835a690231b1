/*
 * Lists the recordings in a folder and tells how long each one lasts. The listing is rebuilt from
 * disk on every reload and holds display names, whereas a length is looked up by file name.
 * Lengths are remembered together with the file's modification time and size, so a plist is parsed
 * again only after one of these changes. A reload leaves the remembered lengths alone.
 */
#include "RecordLibrary.h"

#include <algorithm>
#include <system_error>

#include "RecordFile.h"
#include "RecordNames.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

namespace fs = std::filesystem;

std::vector<std::string> getFilePathAtVec(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link counts as present and no
    // folder is created over it.
    if (!fs::exists(fs::symlink_status(folder, error))) fs::create_directories(folder, error);
    fs::directory_iterator it(folder, error);
    if (error) {
        engine::log("recordings: cannot list \"%s\": %s", folder.c_str(), error.message().c_str());
        return names;
    }
    // A failed step sets `error` and ends the loop; the names gathered so far are still returned.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        // Status follows links, as stat() does: a link to a recording is listed.
        if (!it->is_regular_file(statusError)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 5 || substring(name, 5) != "plist") continue;
        names.push_back(recordDisplayName(name));
    }
    // Descending by character, not by number: "9" comes before "10".
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

void RecordLibrary::reload() {
    m_names = getFilePathAtVec(m_folder);
}

double RecordLibrary::lengthOf(const std::string& fileName) {
    const std::string path = m_folder + fileName;
    std::error_code timeError;
    std::error_code sizeError;
    const auto modified = fs::last_write_time(path, timeError);
    const auto size = fs::file_size(path, sizeError);
    // Forgetting the entry makes a file that comes back be read afresh.
    if (timeError || sizeError) {
        m_lengths.erase(fileName);
        return 0;
    }
    auto known = m_lengths.find(fileName);
    if (known != m_lengths.end() && known->second.modified == modified &&
        known->second.size == size) {
        return known->second.lengthSeconds;
    }
    engine::Dictionary root;
    // The result is not checked: whatever `root` holds gives the length, which is remembered until
    // the file changes.
    engine::PlistReader::readFile(path, root);
    ++m_filesRead;
    const double length = recordLengthSeconds(root);
    m_lengths[fileName] = Known{modified, size, length};
    return length;
}
