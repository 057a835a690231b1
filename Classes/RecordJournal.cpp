#include "RecordJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RecordJournalFormat.h"
#include "engine/base/Log.h"
#include "engine/io/AtomicFileWriter.h"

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
        path = base.substr(0, base.size() - recordjournal::kExtension.size()) + "." +
               std::to_string(n) + std::string(recordjournal::kExtension);
    }
    if (fd < 0) {
        engine::log("recording: cannot start the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_fd = fd;
    m_path = path;
    m_writeFailed = false;
    m_pending.clear();
    m_flushQueued = false;
    // The first lines go at once (one small write, flushed with the first hits), so the file is
    // a journal from the start.
    if (!engine::writeAll(fd, recordjournal::headLines(fileName))) {
        engine::log("recording: cannot write the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
    }
    return true;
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
        engine::log(
            "recording: the journal \"%s\" cannot be written: %s; the take is "
            "kept in memory only",
            m_path.c_str(), std::strerror(errno));
    }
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
}
