#include "RecordJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
    m_stop = false;
    m_writeFailed = false;
    m_pending.clear();
    // The first lines go at once (one small write, flushed with the first hits), so the file is
    // a journal from the start.
    if (!engine::writeAll(fd, recordjournal::headLines(fileName))) {
        engine::log("recording: cannot write the journal \"%s\": %s", path.c_str(),
                    std::strerror(errno));
    }
    m_worker = std::thread([this] { run(); });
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
