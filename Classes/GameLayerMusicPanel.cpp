// The music player on the menu bar: the name of the song or recording playing (scrolling when
// long), its heard position and length, the progress bar, and the end of play-along.

#include <algorithm>
#include <cmath>
#include <string>

#include "GameLayer.h"
#include "RV/RV_MusicManager.h"
#include "TimeText.h"
#include "engine/action/Actions.h"
#include "engine/event/EventDispatcher.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "record/RecordSchedule.h"
#include "record/SoundClock.h"

using namespace engine;

namespace {

std::string timeText(double position, double length) {
    return convertTimesToStr(position) + " / " + convertTimesToStr(length);
}

}  // namespace

void GameLayer::showMusicPlayer(const char* name) {
    if (musicPlayingItem) musicPlayingItem->setVisible(true);
    if (localMusicItem) localMusicItem->setVisible(false);
    showNameAndTime(
        name, timeText(RV_MusicManager::getMusicCurTimes(), RV_MusicManager::getMusicTimes()));
    // Rescheduling an update that runs replaces it: it keeps running once.
    scheduleUpdate();
}

void GameLayer::showMusicPlayer(const char* name, float timeSeconds) {
    recordTotalTime = timeSeconds;
    if (recordPlayingItem) recordPlayingItem->setVisible(true);
    if (localMusicItem) localMusicItem->setVisible(false);
    isPlayingRecord = true;
    showNameAndTime(name, timeText(0, recordTotalTime));
    // The replay's clock: its start sample, on the sound clock the hits follow.
    const int64_t start = m_player.isRunning() ? m_player.startSample() : SoundClock::now().heard;
    recordStartTime = static_cast<double>(start) / SoundClock::sampleRate();
    schedule([this](float dt) { updatePlayRecord(dt); }, 1.0f / 60, "updatePlayRecord");
}

void GameLayer::showNameAndTime(const char* name, const std::string& time) {
    if (musicTimeLabel) {
        musicTimeLabel->setVisible(true);
        musicTimeLabel->setString(time);
    }
    if (!musicNameLabel) return;
    musicNameLabel->setVisible(true);
    musicNameLabel->stopAllActions();
    musicNameLabel->setString(name ? name : "");
    musicNameLabel->setPosition(musicNameHome);
    const float stripWidth = musicNameStrip ? musicNameStrip->getContentSize().width : 0;
    const float timeWidth = musicTimeLabel ? musicTimeLabel->getContentSize().width : 0;
    const float room = std::max(0.0f, stripWidth - kNameInset - kNameGap - timeWidth - kTimeInset);
    if (musicNameRoom && stripWidth > 0) musicNameRoom->setScaleX((kNameInset + room) / stripWidth);
    const float width = musicNameLabel->getContentSize().width;
    if (width > room) {
        // Out to the left, back in from the right of its room, 6 s a pass.
        musicNameLabel->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(6.0f, {musicNameHome.x - width, musicNameHome.y}),
                              MoveTo::create(0.0f, {musicNameHome.x + room, musicNameHome.y})})));
    }
}

void GameLayer::update(float) {
    const double position = RV_MusicManager::getMusicCurTimes();
    const double length = RV_MusicManager::getMusicTimes();
    if (musicTimeLabel) musicTimeLabel->setString(timeText(position, length));
    if (musicProgress) musicProgress->setPercentage(musicProgressPercent(position, length));
    // The song counts as ended once the position reaches the length's whole seconds.
    if (std::trunc(position) >= std::trunc(length)) playingMusicEnd();
}

void GameLayer::updatePlayRecord(float) {
    const double elapsed = std::max(0.0, getMillSecond() - recordStartTime);
    if (musicTimeLabel) musicTimeLabel->setString(timeText(elapsed, recordTotalTime));
    if (musicProgress)
        musicProgress->setPercentage(replayProgressPercent(elapsed, recordTotalTime));
    if (elapsed >= recordTotalTime) unschedule("updatePlayRecord");
}

void GameLayer::playingMusicEnd() {
    RV_MusicManager::stopMusic();
    if (musicPlayingItem) musicPlayingItem->setVisible(false);
    if (localMusicItem) localMusicItem->setVisible(true);
    if (musicProgress) musicProgress->setPercentage(0);
    // A scrolling name keeps its action while hidden; the next showMusicPlayer stops it.
    if (musicTimeLabel) musicTimeLabel->setVisible(false);
    if (musicNameLabel) musicNameLabel->setVisible(false);
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher().dispatchCustomEvent("bgmusic_end_event");
}

std::string GameLayer::convertTimesToStr(double seconds) {
    return ::convertTimesToStr(seconds);
}
