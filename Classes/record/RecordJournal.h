#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/base/BackgroundWorker.h"

// A recording in progress kept on disk beside the data while it is made, so that a crash, a
// kill or a power cut loses at most the last fraction of a second of hits instead of the whole
// take. The main thread hands each entry over as text; the journal's background worker
// appends it to the journal file and flushes it to the disk (fdatasync) within kFlushSeconds.
// The journal is removed when the take ends and its recording is saved. A journal left behind
// by a take that never ended is turned into a recording at the next start
// (recoverRecordJournals, in RecordJournalRecovery.h).
//
// The file's text is described in RecordJournalFormat.h. A journal is held with an exclusive lock
// (flock) while its take runs, so a start never takes a running take's journal for a left-behind
// one.

class RecordJournal {
  public:
    // Hits wait at most this long (plus the time of one write and flush) before they are on disk.
    static constexpr double kFlushSeconds = 0.25;

    RecordJournal() = default;
    RecordJournal(const RecordJournal&) = delete;
    RecordJournal& operator=(const RecordJournal&) = delete;
    // Writes what is pending and stops the worker; the file stays (a take that did not end is
    // recovered at the next start).
    ~RecordJournal();

    // Starts the journal of the recording `fileName` (its name followed by ".plist") in `folder`
    // (ending with '/'), ending any journal still open (its file stays). False, with a line in
    // the log, when the file cannot be made or its first lines written; the take then goes on
    // without one.
    bool begin(const std::string& folder, const std::string& fileName);
    // The take's song, as its recording stores it.
    void addSong(double beginTimeSeconds, const std::string& url, float volume);
    // One hit, with the gap the recording stored for it (as written and read back).
    void addHit(int drumTag, double gapSeconds, float volume);
    // Ends the journal: writes what is pending, stops the worker, and removes the file when
    // `remove` is true (the recording was saved, or had nothing worth keeping). Harmless when
    // no journal is open.
    void finish(bool remove);

    // True once the journal's file no longer keeps what it is given: a write failed (a full
    // disk) or the file went (its folder was removed). Any thread.
    bool isLost() const { return m_lost.load(); }
    // Writes the whole journal so far into a new file in `folder` and goes on there; the old
    // file is removed. False (the journal stays as it was) when the new one cannot be written.
    bool moveTo(const std::string& folder);
    // Notes, on disk before it returns, that the take is about to be saved as `fileName` in
    // the journal's folder (see savedLine in RecordJournalFormat.h).
    void noteSave(const std::string& fileName);

    bool isOpen() const { return m_fd >= 0; }
    // The journal's file path (empty when none is open).
    const std::string& path() const { return m_path; }

  private:
    void append(std::string line);
    // Worker: writes and flushes what is pending, a moment after the first line of a batch.
    void flushSoon();
    // Makes the journal file of `fileName` in `folder` under the first free name and writes
    // `text` to it, flushed; its descriptor (or -1) and path.
    static int create(const std::string& folder, const std::string& fileName,
                      const std::string& text, std::string& path);

    int m_fd = -1;
    std::string m_path;
    std::string m_fileName;
    std::string m_all;  // every line handed over, for a move (main thread)
    std::atomic<bool> m_lost{false};
    std::mutex m_mutex;
    std::string m_pending;       // lines handed over and not written yet (guarded by m_mutex)
    bool m_flushQueued = false;  // a flush is waiting to run (guarded by m_mutex)
    bool m_writeFailed = false;  // worker only: a failed write is logged once
    engine::BackgroundWorker m_worker;  // last: it stops before what its jobs use goes
};
