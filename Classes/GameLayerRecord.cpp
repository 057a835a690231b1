// The recorder's and the replay's operations of the play surface: what they show on the menu
// bar, and forwards to the take and the replay player, which keep the state.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "GameDataManager.h"
#include "GameLayer.h"
#include "RV/RV_MusicManager.h"
#include "SettingsKeys.h"
#include "TimeText.h"
#include "WritableFolder.h"
#include "engine/action/Actions.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/SaveFailures.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/ui/MenuItem.h"
#include "record/RecordNames.h"
#include "record/SoundClock.h"

using namespace engine;

// Returns seconds, whatever the name says: 96000 heard samples at a rate of 48000 give 2.0. The
// cast before the division keeps the fraction. updatePlayRecord subtracts recordStartTime, which
// is on the same clock.
double GameLayer::getMillSecond() {
    return static_cast<double>(SoundClock::now().heard) / SoundClock::sampleRate();
}

std::string GameLayer::getStringWithTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and is
    // passed on as 2024 and 3.
    return recordNameForTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

void GameLayer::beginRecord() {
    if (recordItem) {
        // Blinks for as long as the take runs; endRecord stops it.
        recordItem->runAction(RepeatForever::create(
            Sequence::create({FadeOut::create(0.45f), FadeIn::create(0.3f)})));
    }
    addPromptMsg("Recording..", 2.0f);
    // The start is the sample heard now: the one whose song position the host reports.
    m_take.begin(writableFolder(), getStringWithTime(), SoundClock::now().heard,
                 SoundClock::sampleRate());
    // Over a song, the take notes its position, URL and volume, and the bar keeps showing the
    // song's own time. Returning here keeps updateRecording from writing to the same label as
    // update().
    if (RV_MusicManager::isMusicPlaying()) {
        m_take.setSong(RV_MusicManager::getMusicCurTimes(), RV_MusicManager::getCurMusicURL(),
                       SettingsKeys::bgVolume());
        return;
    }
    if (recordingItem) recordingItem->setVisible(true);
    if (localMusicItem) localMusicItem->setVisible(false);
    if (musicTimeLabel) {
        musicTimeLabel->setVisible(true);
        musicTimeLabel->setString(convertTimesToStr(0));
    }
    // The key is what endRecord uses to stop this timer.
    schedule([this](float dt) { updateRecording(dt); }, 1.0f / 60, "updateRecording");
}

void GameLayer::recordEvent(int drumTag, int64_t sample, float volume, const PadStroke& stroke) {
    m_take.addHit(drumTag, sample, volume, stroke);
}

void GameLayer::updateRecording(float) {
    if (musicTimeLabel)
        musicTimeLabel->setString(convertTimesToStr(m_take.secondsAt(SoundClock::now().heard)));
}

bool GameLayer::checkRecorFileValid(const std::string& fileName) {
    return isValidRecording(*GameDataManager::getInstance()->readPlist(fileName, true));
}

// Without a running take this does nothing, so the menu and playRecordMusic call it
// unconditionally.
void GameLayer::endRecord() {
    if (!m_take.isRunning()) return;
    if (Node* prompt = getChildByTag(GameLayerTag::kPrompt)) {
        prompt->stopAllActions();
        removePromptMsg(prompt);
    }
    // The end counts where a hit made now would sound, like the hits before it.
    const RecordSaveResult saved = m_take.end(SoundClock::now().live);
    unschedule("updateRecording");
    RV_MusicManager::stopMusic();
    if (recordItem) {
        recordItem->stopAllActions();
        // The blink can be stopped halfway through a fade, which would leave the item dim.
        recordItem->setOpacity(255);
    }
    if (recordingItem) recordingItem->setVisible(false);
    if (localMusicItem) localMusicItem->setVisible(true);
    if (saved == RecordSaveResult::failed)
        log("recording: \"%s\" could not be saved", m_take.filePath().c_str());
    if (!m_take.keptIn().empty()) {
        // Said after the save failure's own prompt, which is posted to this thread too.
        const std::optional<SaveFailure> failure = lastSaveFailure();
        // The reason is added only if a save failure is on record; otherwise the text goes
        // straight on to where the take is kept.
        const std::string text = "Cannot save in \"" + writableFolder() + "\"" +
                                 (failure ? ": " + failure->reason : std::string()) +
                                 "; the take is kept in \"" + m_take.filePath() + "\"";
        log("recording: %s", text.c_str());
        if (!m_alive) {
            addPromptMsg(text.c_str(), 8.0f);
            return;
        }
        // The surface may be gone by the time the queue runs this, so the call holds a copy of
        // m_alive and looks up the surface through it instead of capturing this.
        Director::getInstance()->getMainThreadQueue().post([alive = m_alive, text] {
            if (GameLayer* surface = *alive) surface->addPromptMsg(text.c_str(), 8.0f);
        });
        return;
    }
    // Only a saved take is announced as a file; any other result that gets here reads just "Record
    // End".
    addPromptMsg(saved == RecordSaveResult::saved ? "Record End, Save File" : "Record End", 1.0f);
}

// --- Replay ---

void GameLayer::sortFor2dxArray(Array* keys) {
    if (!keys) return;
    std::vector<std::string> texts;
    texts.reserve(keys->count());
    for (const auto& key : keys->objects()) {
        auto* text = dynamic_cast<String*>(key.get());
        // An entry that is not a String becomes an empty text, so the count stays the same.
        texts.push_back(text ? text->getString() : std::string());
    }
    sortRecordKeys(texts);
    // The texts were copied out above, so the old entries can go; the array is refilled with new
    // String objects in sorted order.
    keys->removeAllObjects();
    for (std::string& text : texts) keys->addObject(String::create(std::move(text)));
}

void GameLayer::recordData(const char* fileName) {
    m_player.load(fileName ? fileName : "", currentPadCount());
}

void GameLayer::playingRecordBg(const char* fileName) {
    m_player.startSong(fileName ? fileName : "");
}

// The order matters: everything scheduled is cleared before the replay schedules its own step, and
// endRecord, which stops the music, comes before the replay's song starts. The recording is loaded
// before the player starts.
void GameLayer::playRecordMusic(const char* fileName) {
    m_player.stop();
    stopAllActions();
    unscheduleAllCallbacks();
    endRecord();
    recordData(fileName);
    m_player.start(SoundClock::now());
    playingRecordBg(fileName);
    // The first step is taken at once instead of waiting for the next frame; the interval of 0
    // below then repeats it every frame.
    playingRecord();
    schedule([this](float) { playingRecord(); }, 0.0f, "playingRecord");
}

void GameLayer::playingRecord() {
    // A true result from step means the replay is over.
    if (m_player.step(SoundClock::now())) playingRecordEnd();
}

// Serves both a replay that runs out and one cut short from the menu, and also runs when none is
// playing. Clearing isPlayingRecord lets the recording item start a take again.
void GameLayer::playingRecordEnd() {
    m_player.stop();
    recordTotalTime = recordStartTime = 0;
    isPlayingRecord = false;
    RV_MusicManager::stopMusic();
    if (musicProgress) musicProgress->setPercentage(0);
    if (musicTimeLabel) musicTimeLabel->setVisible(false);
    if (musicNameLabel) musicNameLabel->setVisible(false);
    if (recordPlayingItem) recordPlayingItem->setVisible(false);
    if (localMusicItem) localMusicItem->setVisible(true);
    stopAllActions();
    // Drops the replay's step and its time display together, along with any other scheduled
    // callback of this layer.
    unscheduleAllCallbacks();
    // Sent last, so listeners find the replay's state already reset.
    Director::getInstance()->getEventDispatcher().dispatchCustomEvent("recordmusic_end_event");
}
