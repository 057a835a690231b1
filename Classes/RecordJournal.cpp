#include "RecordJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "RecordNames.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"

namespace {

constexpr std::string_view kHeader = "drumkit recording journal 1";
constexpr std::string_view kJournalExtension = ".journal";

// Shortest text that reads back as the same value.
template <typename Number>
std::string numberText(Number value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// "<bytes> <text>": a text that may hold any byte, spaces and line breaks included.
std::string sizedText(const std::string& text) {
    return std::to_string(text.size()) + " " + text;
}

// Reads the fields of one journal line in turn; any field that does not parse fails the line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    std::string_view word() {
        const size_t space = m_rest.find(' ');
        const std::string_view word = m_rest.substr(0, space);
        m_rest = space == std::string_view::npos ? std::string_view() : m_rest.substr(space + 1);
        return word;
    }
    template <typename Number>
    bool number(Number& value) {
        const std::string_view text = word();
        if (text.empty()) return false;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    }
    // "<bytes> <text>" up to the end of the line's content.
    bool sized(std::string& text) {
        size_t bytes = 0;
        if (!number(bytes) || bytes > m_rest.size()) return false;
        text.assign(m_rest.substr(0, bytes));
        m_rest.remove_prefix(bytes);
        return true;
    }
    bool atEnd() const { return m_rest.empty(); }
    // The rest of the content, for a sized text that ran to the end of the line.
    std::string_view rest() const { return m_rest; }

  private:
    std::string_view m_rest;
};

bool finiteGap(double seconds) {
    return seconds >= 0 && seconds <= 1e12;
}

}  // namespace

std::string recordJournalFileName(const std::string& fileName) {
    return "." + fileName + std::string(kJournalExtension);
}

// --- Writing ---

RecordJournal::~RecordJournal() {
    finish(false);
}

bool RecordJournal::begin(const std::string& folder, const std::string& fileName) {
    finish(false);
    // A journal of that name that is still there (left by a take whose recording could not be
    // saved) is never overwritten: this one takes the next free name.
    const std::string base = folder + recordJournalFileName(fileName);
    std::string path = base;
    int fd = -1;
    for (int n = 2; n < 1000; ++n) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) break;
        path = base.substr(0, base.size() - kJournalExtension.size()) + "." + std::to_string(n) +
               std::string(kJournalExtension);
    }
    if (fd < 0) {
        engine::log("recording: cannot start the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_fd = fd;
    m_path = path;
    m_stop = false;
    m_writeFailed = false;
    m_pending.clear();
    // The first lines go at once (one small write, flushed with the first hits), so the file is
    // a journal from the start.
    if (!engine::writeAll(fd, std::string(kHeader) + "\n" + "name " + sizedText(fileName) + "\n")) {
        engine::log("recording: cannot write the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
    }
    m_worker = std::thread([this] { run(); });
    return true;
}

void RecordJournal::addSong(double beginTimeSeconds, const std::string& url, float volume) {
    if (!isOpen()) return;
    append("song " + numberText(beginTimeSeconds) + " " + numberText(volume) + " " +
           sizedText(url) + "\n");
}

void RecordJournal::addHit(int drumTag, double gapSeconds, float volume) {
    if (!isOpen()) return;
    append("hit " + std::to_string(drumTag) + " " + numberText(gapSeconds) + " " +
           numberText(volume) + "\n");
}

void RecordJournal::append(std::string line) {
    {
        std::lock_guard lock(m_mutex);
        m_pending += line;
    }
    m_wake.notify_one();
}

void RecordJournal::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        // Hits come in bursts: gather them for a moment, so that one flush carries many.
        if (!m_stop) {
            m_wake.wait_for(lock, std::chrono::duration<double>(kFlushSeconds),
                            [this] { return m_stop; });
        }
        std::string batch;
        batch.swap(m_pending);
        const bool stopping = m_stop;
        lock.unlock();
        if (!batch.empty()) {
            const bool written = engine::writeAll(m_fd, batch) && ::fdatasync(m_fd) == 0;
            if (!written && !m_writeFailed) {
                m_writeFailed = true;
                engine::log(
                    "recording: the journal \"%s\" cannot be written: %s; the take is "
                    "kept in memory only",
                    m_path.c_str(), std::strerror(errno));
            }
        }
        lock.lock();
        if (stopping && m_pending.empty()) return;
    }
}

void RecordJournal::stopWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void RecordJournal::finish(bool remove) {
    if (!isOpen()) return;
    stopWorker();
    if (remove && ::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        engine::log("recording: cannot remove the journal \"%s\": %s", m_path.c_str(),
                    std::strerror(errno));
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

// --- Reading ---

RecordJournalContent parseRecordJournal(std::string_view bytes) {
    RecordJournalContent content;
    size_t lineNumber = 0;
    while (!bytes.empty()) {
        const size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) break;  // cut short mid-write
        // A sized text may hold line breaks: the line runs on to the end of the text.
        std::string_view line = bytes.substr(0, newline);
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kHeader) break;
            content.hasHeader = true;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        LineReader fields(bytes);
        const std::string_view kind = fields.word();
        bool ok = false;
        if (kind == "name" && content.fileName.empty() && content.hits.empty()) {
            ok = fields.sized(content.fileName) && !content.fileName.empty();
        } else if (kind == "song" && !content.song && content.hits.empty()) {
            RecordSong song;
            ok = fields.number(song.beginTimeSeconds) && fields.number(song.volume) &&
                 fields.sized(song.url) && std::isfinite(song.beginTimeSeconds) &&
                 std::isfinite(song.volume);
            if (ok) content.song = std::move(song);
        } else if (kind == "hit" && !content.fileName.empty()) {
            // The numbers of a hit line hold no line break: read them from the line alone.
            LineReader hitFields(line);
            hitFields.word();
            RecordJournalContent::Hit hit;
            ok = hitFields.number(hit.drumTag) && hitFields.number(hit.gapSeconds) &&
                 hitFields.number(hit.volume) && hitFields.atEnd() && finiteGap(hit.gapSeconds) &&
                 std::isfinite(hit.volume);
            if (ok) {
                content.hits.push_back(hit);
                bytes.remove_prefix(newline + 1);
                continue;
            }
            break;
        }
        // A name or song line ends right after its sized text.
        if (!ok || fields.rest().empty() || fields.rest().front() != '\n') break;
        bytes = fields.rest().substr(1);
    }
    return content;
}

// --- Recovering ---

namespace {

bool isJournalName(const std::string& name) {
    return name.size() > 1 + kJournalExtension.size() && name[0] == '.' &&
           name.compare(name.size() - kJournalExtension.size(), kJournalExtension.size(),
                        kJournalExtension) == 0;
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
        const bool unborn =
            read && bytes.size() <= kHeader.size() && kHeader.compare(0, bytes.size(), bytes) == 0;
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
