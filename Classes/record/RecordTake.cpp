/*
 * Carries a take from its first sample to a saved file: the writer builds the recording in memory
 * while the journal mirrors the song and each hit on disk. begin sets up both, and end saves only
 * while a take runs. When the data folder refuses the journal or the recording, a fallback folder
 * is tried, and it is released again if it ends up keeping nothing.
 */
#include "record/RecordTake.h"

#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "record/RecordNames.h"
#include "record/UnsavedTakes.h"

namespace {

// Makes `folder` again when it went; true when it is there.
bool makeFolder(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    if (std::filesystem::create_directories(folder, error)) {
        engine::log("recording: the folder \"%s\" went; it was made again", folder.c_str());
    }
    // Asked again because create_directories also returns false when it had nothing to make.
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

void RecordTake::begin(const std::string& folder, const std::string& baseName, int64_t startSample,
                       int sampleRate) {
    m_folder = folder;
    m_keptIn.clear();
    m_journalHomeless = false;
    if (!folder.empty()) makeFolder(folder);
    const std::string name = freeRecordName(folder, baseName);
    // Without a free name the base name is used as it is; end looks for a free one again before it
    // writes.
    m_fileName = (name.empty() ? baseName : name) + std::string(kRecordExtension);
    m_writer.begin(startSample, sampleRate);
    if (!folder.empty()) startJournal();
    m_running = true;
}

void RecordTake::startJournal() {
    if (makeFolder(m_folder) && m_journal.begin(m_folder, m_fileName)) return;
    const std::string fallback = unsavedTakeFolder(m_folder);
    if (!fallback.empty() && m_journal.begin(fallback, m_fileName)) {
        engine::log("recording: \"%s\" cannot take the journal; it is kept in \"%s\"",
                    m_folder.c_str(), m_journal.path().c_str());
        return;
    }
    // The fallback folder may have been made although the journal could not start in it, so it is
    // given back.
    releaseUnsavedTakeFolder(m_folder);
    // Stops keepJournal from trying every folder again on each later hit.
    m_journalHomeless = true;
    engine::log("recording: the take has no journal; it is kept in memory until it ends");
}

void RecordTake::keepJournal() {
    // Checked after each hit, so a lost journal is moved while the take still runs.
    if (m_journalHomeless || !m_journal.isLost()) return;
    if (makeFolder(m_folder) && m_journal.moveTo(m_folder)) return;
    const std::string fallback = unsavedTakeFolder(m_folder);
    if (!fallback.empty() && m_journal.moveTo(fallback)) return;
    releaseUnsavedTakeFolder(m_folder);
    m_journalHomeless = true;
    engine::log("recording: the journal can be kept nowhere; the take is in memory until it ends");
}

void RecordTake::setSong(double beginTimeSeconds, const std::string& url, float volume) {
    m_writer.setSong(beginTimeSeconds, url, volume);
    m_journal.addSong(beginTimeSeconds, url, volume);
}

void RecordTake::addHit(int drumTag, int64_t sample, float volume, const PadStroke& stroke) {
    // The journal keeps the gap as the file stores it, so a recovered take reads the same.
    m_journal.addHit(drumTag, m_writer.addHit(drumTag, sample, volume, stroke), volume);
    keepJournal();
}

RecordSaveResult RecordTake::end(int64_t endSample) {
    if (!m_running) return RecordSaveResult::failed;
    // Cleared before saving, so a second call returns failed and writes nothing.
    m_running = false;
    m_writer.addEnd(endSample);
    RecordSaveResult saved = RecordSaveResult::failed;
    engine::Dictionary* root = m_writer.dictionary();
    if (root && !m_folder.empty()) {
        makeFolder(m_folder);
        // Looked up again, since a file of that name may have appeared since begin.
        const std::string name = freeRecordFileName(m_folder, m_fileName);
        // The prefix test below holds only for a journal under the data folder; one in the
        // fallback folder gets no note of this name.
        if (!name.empty()) {
            // Noted first, so a stop right after the save leaves a journal the next start knows
            // was saved, under whichever name.
            if (m_journal.path().rfind(m_folder, 0) == 0) m_journal.noteSave(name);
            saved = writeRecording(*root, m_folder, name);
            if (saved != RecordSaveResult::failed) m_fileName = name;
        }
        if (saved == RecordSaveResult::failed) {
            const std::string fallback = unsavedTakeFolder(m_folder);
            const std::string kept =
                fallback.empty() ? "" : freeRecordFileName(fallback, m_fileName);
            if (!kept.empty() && writeRecording(*root, fallback, kept) == RecordSaveResult::saved) {
                saved = RecordSaveResult::saved;
                // Both members must be set before the log line, because filePath() is built from
                // them.
                m_keptIn = fallback;
                m_fileName = kept;
                engine::log("recording: \"%s\" cannot take the recording; it is kept in \"%s\"",
                            m_folder.c_str(), filePath().c_str());
            } else {
                releaseUnsavedTakeFolder(m_folder);
            }
        }
    }
    // Finishing comes before the release below, which removes the fallback folder only once the
    // journal is out of it. A recording kept there sets m_keptIn, and the folder then stays.
    m_journal.finish(saved != RecordSaveResult::failed);
    // A fallback folder that kept only the journal goes with it.
    if (m_keptIn.empty() && saved != RecordSaveResult::failed) releaseUnsavedTakeFolder(m_folder);
    return saved;
}
