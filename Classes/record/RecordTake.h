#pragma once

#include <cstdint>
#include <string>

#include "record/RecordFile.h"
#include "record/RecordJournal.h"

// A take: one recording being made, from the tap that starts it to the tap that ends it. Every
// time it is given is a sample of the one sound clock (see SoundClock): the start is the sample
// heard when the take begins (where the song's position is read), a hit is the sample its
// sound starts on, the end is where a hit made then would sound. The writer builds the
// recording's dictionary; the journal keeps each entry on disk as it is made, so a take that
// never ends is recovered at the next start. A take is never lost while the program runs: when
// its data folder goes, it is made again; when the folder cannot take the journal or the
// recording, they go to a fallback folder instead. Main thread only.
class RecordTake {
  public:
    // Starts a take at `startSample` on a clock of `sampleRate`, named after `baseName` (with
    // the recording extension, the first name no file in `folder` has). `folder` ends with
    // '/'; an empty one keeps the take in memory only, and it cannot be saved. A take that
    // runs is replaced; its journal stays on disk for recovery.
    void begin(const std::string& folder, const std::string& baseName, int64_t startSample,
               int sampleRate);
    // The song the take is made over: its position at the start, its location, the volume.
    void setSong(double beginTimeSeconds, const std::string& url, float volume);
    // A hit of pad `drumTag` at `volume` whose sound starts on `sample`, struck with `stroke`
    // (kept in the file when it is no firm hit of the pad's own sound).
    void addHit(int drumTag, int64_t sample, float volume, const PadStroke& stroke = {});
    // Ends the take at `endSample` and saves it (never over another file: fileName() then
    // names the file written). A data folder that went is made again; one that cannot take the
    // recording (read-only, full) leaves it in the take's fallback folder (see UnsavedTakes.h),
    // which keptIn() then names. The journal is removed unless the save failed everywhere, so
    // that the next start tries again. Only while a take runs; otherwise nothing happens and the
    // result is `failed`.
    RecordSaveResult end(int64_t endSample);

    bool isRunning() const { return m_running; }
    // The recording's file name, as saved when the take has ended.
    const std::string& fileName() const { return m_fileName; }
    std::string filePath() const { return (m_keptIn.empty() ? m_folder : m_keptIn) + m_fileName; }
    // The fallback folder the take was saved in, when its data folder could not take it; else
    // empty.
    const std::string& keptIn() const { return m_keptIn; }
    // Seconds from the take's start to `sample`.
    double secondsAt(int64_t sample) const { return m_writer.secondsSinceBegin(sample); }
    // The number of the last entry written (0 before the first).
    int entryCount() const { return m_writer.entryCount(); }

  private:
    // Starts the journal in the data folder (made again when it went), else in the fallback
    // folder; a take whose journal can be made nowhere runs on in memory.
    void startJournal();
    // Moves a journal that no longer keeps the take to where one can.
    void keepJournal();

    RecordWriter m_writer;
    RecordJournal m_journal;
    std::string m_folder;
    std::string m_fileName;
    std::string m_keptIn;
    bool m_journalHomeless = false;  // no folder takes the journal: tried no more
    bool m_running = false;
};
