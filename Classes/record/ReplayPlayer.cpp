/*
 * Joins a loaded recording, the sound clock, the pads and the music bridge into one replay. load
 * builds the schedule and start moves it into the replay; startSong must follow start, because it
 * plays on the sample start chose. step returns true at the end but does not end the replay
 * itself; stop does.
 */
#include "record/ReplayPlayer.h"

#include <cmath>

#include "DrumSprite.h"
#include "GameDataManager.h"
#include "RV/RV_MusicManager.h"

namespace {

RecordContent readRecording(const std::string& fileName) {
    return RecordContent::fromDictionary(
        *GameDataManager::getInstance()->readPlist(fileName, true));
}

}  // namespace

// m_findPad is declared before m_output, so it is copied before the argument is moved away.
ReplayPlayer::ReplayPlayer(std::function<DrumSprite*(int)> findPad)
    : m_findPad(findPad), m_output(std::move(findPad)) {}

void ReplayPlayer::load(const std::string& fileName, int padCount) {
    const RecordContent content = readRecording(fileName);
    m_fileName = fileName;
    m_song = content.song();
    m_schedule = ReplaySchedule(content.entries(), padCount, SoundClock::sampleRate());
}

void ReplayPlayer::start(const SoundClock& clock) {
    stop();
    const int64_t lead = std::llround(RecordReplay::kLeadSeconds * SoundClock::sampleRate());
    m_replay.start(std::move(m_schedule), clock.live + lead);
    // The schedule was moved out, so another start without a load plays an empty replay.
    m_schedule = ReplaySchedule();
}

void ReplayPlayer::startSong(const std::string& fileName) {
    const std::optional<RecordSong> song =
        fileName == m_fileName ? m_song : readRecording(fileName).song();
    if (!song) return;
    RV_MusicManager::initPlayerWithURL(song->url.c_str());
    RV_MusicManager::playMusicAtTimeOnSample(song->beginTimeSeconds, startSample());
    RV_MusicManager::setvolume(song->volume);
}

bool ReplayPlayer::step(const SoundClock& clock) {
    if (!m_replay.isRunning()) return false;
    for (int tag : m_replay.update(clock.mixed, clock.heard, m_output)) {
        if (DrumSprite* pad = m_findPad(tag)) pad->bounceOnly();
    }
    return m_replay.finishedAt(clock.heard);
}

void ReplayPlayer::stop() {
    m_replay.stop(m_output);
}
