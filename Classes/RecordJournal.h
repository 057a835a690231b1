#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "RecordFile.h"

// A recording in progress kept on disk beside the data while it is made, so that a crash, a
// kill or a power cut loses at most the last fraction of a second of hits instead of the whole
// take. The main thread hands each entry over as text; a worker thread of the journal's own
// appends it to the journal file and flushes it to the disk (fdatasync) within kFlushSeconds.
// The journal is removed when the take ends and its recording is saved. A journal left behind
// by a take that never ended is turned into a recording at the next start
// (recoverRecordJournals).
//
// The file is text, one entry a line, each line whole only once its '\n' is written:
//   drumkit recording journal 1
//   name <bytes> <the recording's file name>
//   song <beginTime> <volume> <bytes> <url>        (when the take was made over a song)
//   hit <drumTag> <gap seconds> <volume>           (one per hit, in order)
// Numbers are written so that they read back as the same double or float, so the recovered
// recording holds the very texts the recorder would have saved. A journal is held with an
// exclusive lock (flock) while its take runs, so a start never takes a running take's journal
// for a left-behind one.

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
    // the log, when the file cannot be made; the take then goes on without one.
    bool begin(const std::string& folder, const std::string& fileName);
    // The take's song, as its recording stores it.
    void addSong(double beginTimeSeconds, const std::string& url, float volume);
    // One hit, with the gap the recording stored for it (as written and read back).
    void addHit(int drumTag, double gapSeconds, float volume);
    // Ends the journal: writes what is pending, stops the worker, and removes the file when
    // `remove` is true (the recording was saved, or had nothing worth keeping). Harmless when
    // no journal is open.
    void finish(bool remove);

    bool isOpen() const { return m_fd >= 0; }
    // The journal's file path (empty when none is open).
    const std::string& path() const { return m_path; }

  private:
    void append(std::string line);
    void run();
    void stopWorker();

    int m_fd = -1;
    std::string m_path;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_pending;       // lines handed over and not written yet (guarded by m_mutex)
    bool m_stop = false;         // guarded by m_mutex
    bool m_writeFailed = false;  // worker only: a failed write is logged once
};

// What a journal holds, read back. Reading stops at the first line that is not whole (a take
// cut short mid-write) or not understood; what came before it is kept.
struct RecordJournalContent {
    bool hasHeader = false;  // begins with the journal's first line
    std::string fileName;    // the recording's file name ("" when the line is missing)
    std::optional<RecordSong> song;
    struct Hit {
        int drumTag = 0;
        double gapSeconds = 0;
        float volume = 0;
    };
    std::vector<Hit> hits;
};

RecordJournalContent parseRecordJournal(std::string_view bytes);

// The name a journal file of the recording `fileName` takes in its folder: hidden, ending in
// ".journal", never a name the recording library lists.
std::string recordJournalFileName(const std::string& fileName);

// A recording made from a journal left behind.
struct RecoveredRecording {
    std::string fileName;  // the recording's file name as saved
    size_t hits = 0;
};

// Turns each journal in `folder` (ending with '/') that no running take holds into a recording
// and removes the journal: the recording takes the name the take had (or, when another
// recording has it, the next free one: see freeRecordName), its hits in order, and ends at its
// last hit. A journal whose take was saved already (the take ended, and the stop came before
// its journal was removed: a recording of that name holds the journal's song and hits), or that
// holds no hit and no song, is only removed; one whose recording cannot be saved is kept for the
// next start. Main thread (it builds dictionaries).
std::vector<RecoveredRecording> recoverRecordJournals(const std::string& folder);
