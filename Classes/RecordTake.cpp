/*
 * Runs one take, handing each song and hit to both the in-memory writer and the on-disk journal.
 * Ending the take saves the writer's dictionary, and the outcome of that save decides whether the
 * journal file goes or stays.
 */
#include "RecordTake.h"

#include "RecordNames.h"

void RecordTake::begin(const std::string& folder, const std::string& baseName, int64_t startSample,
                       int sampleRate) {
    m_folder = folder;
    m_fileName = freeRecordName(folder, baseName) + std::string(kRecordExtension);
    m_writer.begin(startSample, sampleRate);
    // Without a folder the journal stays closed and ignores what it is given; a journal that fails
    // to start does not stop the take either.
    if (!folder.empty()) m_journal.begin(folder, m_fileName);
    m_running = true;
}

void RecordTake::setSong(double beginTimeSeconds, const std::string& url, float volume) {
    m_writer.setSong(beginTimeSeconds, url, volume);
    m_journal.addSong(beginTimeSeconds, url, volume);
}

void RecordTake::addHit(int drumTag, int64_t sample, float volume) {
    // The journal keeps the gap as the file stores it, so a recovered take reads the same.
    m_journal.addHit(drumTag, m_writer.addHit(drumTag, sample, volume), volume);
}

RecordSaveResult RecordTake::end(int64_t endSample) {
    if (!m_running) return RecordSaveResult::failed;
    // Cleared first, so a second end returns failed and saves nothing.
    m_running = false;
    m_writer.addEnd(endSample);
    RecordSaveResult saved = RecordSaveResult::failed;
    if (engine::Dictionary* root = m_writer.dictionary(); root && !m_folder.empty())
        saved = saveRecording(*root, m_folder, m_fileName);
    // After a failed save the journal file stays, for recoverRecordJournals to find at a later
    // start.
    m_journal.finish(saved != RecordSaveResult::failed);
    return saved;
}
