#include "RecordJournalRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "RecordFile.h"
#include "RecordJournalFormat.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/PlistReader.h"

namespace {

bool isJournalName(const std::string& name) {
    return name.size() > 1 + recordjournal::kExtension.size() && name[0] == '.' &&
           name.compare(name.size() - recordjournal::kExtension.size(),
                        recordjournal::kExtension.size(), recordjournal::kExtension) == 0;
}

bool readAll(int fd, std::string& bytes) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        bytes.append(buffer, static_cast<size_t>(got));
        // Far beyond any take (ten hours of hits are a few tens of megabytes).
        if (bytes.size() > engine::PlistReader::kMaxBytes) return false;
    }
}

// True when the recording at `path` is the take of `journal` saved: a valid recording whose
// song is the journal's and whose first hits are the journal's (the recording may hold the hits
// that were still on their way to the journal).
bool holdsTake(const std::string& path, const RecordJournalContent& journal) {
    engine::Dictionary root;
    if (engine::PlistReader::readFile(path, root) != engine::PlistReadResult::ok ||
        !isValidRecording(root)) {
        return false;
    }
    const RecordContent saved = RecordContent::fromDictionary(root);
    if (saved.song().has_value() != journal.song.has_value()) return false;
    if (journal.song && saved.song()->url != journal.song->url) return false;
    const auto& entries = saved.entries();
    if (entries.size() < journal.hits.size() + 1) return false;
    for (size_t i = 0; i < journal.hits.size(); ++i) {
        if (entries[i].drumTag != journal.hits[i].drumTag ||
            engine::textToDouble(entries[i].timeText) != journal.hits[i].gapSeconds) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<RecoveredRecording> recoverRecordJournals(const std::string& folder) {
    std::vector<RecoveredRecording> recovered;
    std::vector<std::string> journals;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            if (isJournalName(entry->d_name)) journals.emplace_back(entry->d_name);
        }
        ::closedir(directory);
    }
    std::sort(journals.begin(), journals.end());
    for (const std::string& name : journals) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat status {};
        // A running take holds its journal locked; anything but a plain file is not ours.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string bytes;
        const bool read = readAll(fd, bytes);
        const RecordJournalContent content = parseRecordJournal(bytes);
        const bool ours = read && content.hasHeader && !content.fileName.empty() &&
                          content.fileName.find('/') == std::string::npos &&
                          content.fileName.front() != '.';
        bool remove = false;
        // Killed as it was made, before its first line was whole: nothing to keep.
        const bool unborn = read && bytes.size() <= recordjournal::kHeader.size() &&
                            recordjournal::kHeader.compare(0, bytes.size(), bytes) == 0;
        if (unborn) {
            remove = true;
        } else if (!ours) {
            engine::log("recording: \"%s\" is no journal that can be read; left as it is",
                        path.c_str());
        } else if (holdsTake(folder + content.fileName, content)) {
            remove = true;  // the take ended and was saved; only its journal was left
        } else if (content.hits.empty() && !content.song) {
            remove = true;  // nothing a recording would keep
        } else {
            RecordWriter writer;
            writer.begin(0, 48000);
            if (content.song) {
                writer.setSong(content.song->beginTimeSeconds, content.song->url,
                               content.song->volume);
            }
            for (const RecordJournalContent::Hit& hit : content.hits) {
                writer.addHitAfter(hit.drumTag, hit.gapSeconds, hit.volume);
            }
            writer.addEndAfter(0);
            std::string fileName = content.fileName;
            const RecordSaveResult saved = saveRecording(*writer.dictionary(), folder, fileName);
            if (saved == RecordSaveResult::saved) {
                recovered.push_back({fileName, content.hits.size()});
                engine::log(
                    "recording: a take that did not end was recovered as \"%s\" "
                    "(%zu hits)",
                    fileName.c_str(), content.hits.size());
            } else if (saved == RecordSaveResult::failed) {
                engine::log(
                    "recording: the take in \"%s\" cannot be saved yet; its journal "
                    "is kept",
                    path.c_str());
            }
            remove = saved != RecordSaveResult::failed;
        }
        if (remove) ::unlink(path.c_str());
        ::close(fd);
    }
    return recovered;
}
