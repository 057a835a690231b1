#include "record/RecordJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/AtomicFileWriter.h"
#include "record/RecordJournalFormat.h"

RecordJournal::~RecordJournal() {
    finish(false);
}

int RecordJournal::create(const std::string& folder, const std::string& fileName,
                          const std::string& text, std::string& path) {
    // A journal of that name that is still there (left by a take whose recording could not be
    // saved) is never overwritten: this one takes the next free name.
    const std::string base = folder + recordJournalFileName(fileName);
    path = base;
    int fd = -1;
    for (int n = 2; n < 1000; ++n) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) break;
        path = base.substr(0, base.size() - recordjournal::kExtension.size()) + "." +
               std::to_string(n) + std::string(recordjournal::kExtension);
    }
    if (fd < 0) {
        engine::log("recording: cannot start the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
        return -1;
    }
    if (!engine::writeAll(fd, text) || ::fdatasync(fd) != 0) {
        engine::log("recording: cannot write the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
        ::unlink(path.c_str());
        ::close(fd);
        return -1;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

bool RecordJournal::begin(const std::string& folder, const std::string& fileName) {
    finish(false);
    // The first lines go at once, so the file is a journal from the start.
    const std::string head = recordjournal::headLines(fileName);
    std::string path;
    const int fd = create(folder, fileName, head, path);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = path;
    m_fileName = fileName;
    m_all = head;
    m_lost = false;
    m_writeFailed = false;
    m_pending.clear();
    m_flushQueued = false;
    return true;
}

bool RecordJournal::moveTo(const std::string& folder) {
    if (!isOpen()) return false;
    // What is pending goes to the old file first; the new one is written whole from m_all.
    m_worker.finish();
    std::string path;
    const int fd = create(folder, m_fileName, m_all, path);
    if (fd < 0) return false;
    // The old file goes, when it is still the one this journal wrote (a full disk left it
    // behind; a removed folder took it already).
    struct stat old {};
    struct stat atPath {};
    if (::fstat(m_fd, &old) == 0 && ::lstat(m_path.c_str(), &atPath) == 0 &&
        old.st_ino == atPath.st_ino && old.st_dev == atPath.st_dev) {
        ::unlink(m_path.c_str());
    }
    ::close(m_fd);
    engine::log("recording: the journal now goes on in \"%s\"", path.c_str());
    m_fd = fd;
    m_path = path;
    m_lost = false;
    m_writeFailed = false;
    return true;
}

void RecordJournal::noteSave(const std::string& fileName) {
    if (!isOpen()) return;
    m_worker.finish();
    const std::string line = recordjournal::savedLine(fileName);
    m_all += line;
    if (!engine::writeAll(m_fd, line) || ::fdatasync(m_fd) != 0) m_lost = true;
}

void RecordJournal::addSong(double beginTimeSeconds, const std::string& url, float volume) {
    if (!isOpen()) return;
    append(recordjournal::songLine(beginTimeSeconds, url, volume));
}

void RecordJournal::addHit(int drumTag, double gapSeconds, float volume) {
    if (!isOpen()) return;
    append(recordjournal::hitLine(drumTag, gapSeconds, volume));
}

void RecordJournal::append(std::string line) {
    m_all += line;
    bool flushQueued;
    {
        std::lock_guard lock(m_mutex);
        m_pending += line;
        flushQueued = m_flushQueued;
        m_flushQueued = true;
    }
    if (!flushQueued) m_worker.run([this] { flushSoon(); });
}

void RecordJournal::flushSoon() {
    // Hits come in bursts: gather them for a moment, so that one flush carries many. Finishing
    // cuts the moment short.
    m_worker.pause(kFlushSeconds);
    std::string batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
        m_flushQueued = false;
    }
    if (batch.empty()) return;
    const bool written = engine::writeAll(m_fd, batch) && ::fdatasync(m_fd) == 0;
    if (!written && !m_writeFailed) {
        m_writeFailed = true;
        engine::log("recording: the journal \"%s\" cannot be written: %s", m_path.c_str(),
                    std::strerror(errno));
    }
    // A journal whose folder was removed writes on into a file no one can find.
    struct stat status {};
    if (!written || (::fstat(m_fd, &status) == 0 && status.st_nlink == 0)) m_lost = true;
}

void RecordJournal::finish(bool remove) {
    if (!isOpen()) return;
    m_worker.finish();
    if (remove && ::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        engine::log("recording: cannot remove the journal \"%s\": %s", m_path.c_str(),
                    std::strerror(errno));
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_all.clear();
}
