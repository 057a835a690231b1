#include "record/RecordJournalRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "engine/io/RenameNoReplace.h"
#include "record/RecordFile.h"
#include "record/RecordJournalFormat.h"
#include "record/RecordNames.h"

namespace {

constexpr std::string_view kDamagedExtension = ".damaged";
// Far beyond any take (ten hours of hits are a few tens of megabytes).
constexpr size_t kMaxJournalBytes = engine::PlistReader::kMaxBytes;

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isJournalName(const std::string& name) {
    return name.size() > 1 + recordjournal::kExtension.size() && name[0] == '.' &&
           endsWith(name, recordjournal::kExtension);
}

// A file name a recording may be saved under: "<name>.plist" with a name a rename would take.
bool isRecordingFileName(const std::string& fileName) {
    if (!endsWith(fileName, kRecordExtension) || fileName.size() == kRecordExtension.size()) {
        return false;
    }
    const std::string name = fileName.substr(0, fileName.size() - kRecordExtension.size());
    return checkRecordRename("", name, {}) == RenameRefusal::none;
}

// The recording's file name a journal's own file name gives: ".<file>.journal" or, for a second
// journal of the same name, ".<file>.<n>.journal".
std::string fileNameOfJournal(const std::string& journalName) {
    std::string name =
        journalName.substr(1, journalName.size() - 1 - recordjournal::kExtension.size());
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size() &&
        name.find_first_not_of("0123456789", dot + 1) == std::string::npos &&
        endsWith(std::string_view(name).substr(0, dot), kRecordExtension)) {
        name.resize(dot);
    }
    return name;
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
        if (bytes.size() > kMaxJournalBytes) return false;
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

// Moves the journal `name` aside as a visible "<name without its dot>.damaged" (or the next
// free "... (n).damaged"); its new path, or empty.
std::string moveAside(const std::string& folder, const std::string& name) {
    const std::string base = folder + name.substr(1);
    for (int n = 1; n <= 100; ++n) {
        const std::string target =
            base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + std::string(kDamagedExtension);
        if (engine::renameNoReplace((folder + name).c_str(), target.c_str())) return target;
        if (errno != EEXIST) break;
    }
    engine::log("recording: cannot move the damaged journal \"%s%s\" aside: %s", folder.c_str(),
                name.c_str(), std::strerror(errno));
    return {};
}

enum class Outcome { keep, remove, damaged };

// What becomes of one journal, open as `fd` (read and, when it may be, written).
Outcome recoverOne(const std::string& folder, const std::string& name, int fd, bool writable,
                   JournalRecovery& report) {
    const std::string path = folder + name;
    std::string bytes;
    if (!readAll(fd, bytes)) {
        engine::log("recording: the journal \"%s\" cannot be read: %s", path.c_str(),
                    errno ? std::strerror(errno) : "too large");
        return Outcome::damaged;
    }
    // Killed as it was made, before its first line was whole: nothing to keep.
    const std::string_view header = recordjournal::kHeader;
    if (bytes.size() <= header.size() && header.compare(0, bytes.size(), bytes) == 0) {
        return Outcome::remove;
    }
    RecordJournalContent content = salvageRecordJournal(bytes);
    if (!content.hasHeader && !content.salvaged) {
        engine::log("recording: \"%s\" is no journal that can be read", path.c_str());
        return Outcome::damaged;
    }
    if (content.salvaged) {
        engine::log("recording: the journal \"%s\" is damaged; %zu hits can still be read",
                    path.c_str(), content.hits.size());
    }
    if (!isRecordingFileName(content.fileName)) {
        if (!content.fileName.empty()) {
            engine::log("recording: the journal \"%s\" names no file a recording can have",
                        path.c_str());
        }
        content.fileName = fileNameOfJournal(name);
        if (!isRecordingFileName(content.fileName)) content.fileName = "Recovered take.plist";
    }
    // Where the take may have been saved already: its own name, and each name a save began
    // under.
    std::vector<std::string> places = content.savedAs;
    places.push_back(content.fileName);
    for (const std::string& place : places) {
        if (isRecordingFileName(place) && holdsTake(folder + place, content)) {
            return Outcome::remove;  // the take was saved; only its journal was left
        }
    }
    if (content.hits.empty() && !content.song) {
        return content.salvaged ? Outcome::damaged : Outcome::remove;
    }

    RecordWriter writer;
    writer.begin(0, 48000);
    if (content.song) {
        writer.setSong(content.song->beginTimeSeconds, content.song->url, content.song->volume);
    }
    for (const RecordJournalContent::Hit& hit : content.hits) {
        writer.addHitAfter(hit.drumTag, hit.gapSeconds, hit.volume);
    }
    writer.addEndAfter(0);
    const std::string fileName = freeRecordFileName(folder, content.fileName);
    if (fileName.empty()) {
        engine::log("recording: no free name for the take in \"%s\"; its journal is kept",
                    path.c_str());
        return Outcome::keep;
    }
    // Noted before the save: a stop between the save and the journal's removal leaves a journal
    // that the next start knows was saved, under whichever name.
    if (writable &&
        !(engine::writeAll(fd, recordjournal::savedLine(fileName)) && ::fdatasync(fd) == 0)) {
        engine::log("recording: cannot note the save in the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
    }
    switch (writeRecording(*writer.dictionary(), folder, fileName)) {
        case RecordSaveResult::saved:
            report.recovered.push_back({fileName, content.hits.size()});
            engine::log("recording: a take that did not end was recovered as \"%s\" (%zu hits)",
                        fileName.c_str(), content.hits.size());
            return Outcome::remove;
        case RecordSaveResult::invalid:
            return Outcome::remove;
        case RecordSaveResult::failed:
            break;
    }
    engine::log("recording: the take in \"%s\" cannot be saved yet; its journal is kept",
                path.c_str());
    return Outcome::keep;
}

}  // namespace

JournalRecovery recoverRecordJournals(const std::string& folder) {
    JournalRecovery report;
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
        // Anything but a plain file is not ours: a pipe would block the open, a link may lead
        // anywhere. Opened without blocking all the same, for what may change in between.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            engine::log("recording: \"%s\" is not a file; left as it is", path.c_str());
            continue;
        }
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        bool writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_APPEND | kFlags);
        if (fd < 0) {
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd < 0) continue;
        // A running take holds its journal locked.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        errno = 0;
        switch (recoverOne(folder, name, fd, writable, report)) {
            case Outcome::keep:
                break;
            case Outcome::remove:
                ::unlink(path.c_str());
                break;
            case Outcome::damaged:
                if (std::string aside = moveAside(folder, name); !aside.empty()) {
                    engine::log("recording: the journal \"%s\" was moved aside as \"%s\"",
                                path.c_str(), aside.c_str());
                    report.movedAside.push_back(std::move(aside));
                }
                break;
        }
        ::close(fd);
    }
    return report;
}
