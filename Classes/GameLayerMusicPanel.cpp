// The music player on the menu bar: the playing song's name (scrolling when long), its heard
// position and length, the progress bar, and the end of play-along.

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

using namespace engine;

namespace {

constexpr float kScrollWidth = 400;  // names wider than this scroll

std::string timeText(double position, double length) {
    return convertTimesToStr(position) + " / " + convertTimesToStr(length);
}

}  // namespace

void GameLayer::showMusicPlayer(const char* name) {
    const double position = RV_MusicManager::getMusicCurTimes();
    const double length = RV_MusicManager::getMusicTimes();
    const std::string text = timeText(position, length);
    if (musicPlayingItem) musicPlayingItem->setVisible(true);
    if (localMusicItem) localMusicItem->setVisible(false);
    float width = 0;
    if (musicNameLabel) {
        musicNameLabel->setVisible(true);
        musicNameLabel->stopAllActions();
        musicNameLabel->setString(name ? name : "");
        musicNameLabel->setPosition(musicNameHome);
        width = musicNameLabel->getContentSize().width;
    }
    if (musicTimeLabel) {
        musicTimeLabel->setVisible(true);
        musicTimeLabel->setString(text);
    }
    const Size bar = tabBar ? tabBar->getContentSize() : Size();
    if (width > kScrollWidth) {
        // Out to the left, back in from the right, 6 s a pass.
        musicNameLabel->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(6.0f, {musicNameHome.x - width, musicNameHome.y}),
                              MoveTo::create(0.0f, {musicNameHome.x + 350, musicNameHome.y})})));
        if (musicTimeLabel) musicTimeLabel->setPosition(bar.width / 2, bar.height / 2);
    } else if (musicTimeLabel) {
        musicTimeLabel->setPosition(width + 250, bar.height / 2);
    }
    // Rescheduling an update that runs replaces it: it keeps running once.
    scheduleUpdate();
}

void GameLayer::update(float) {
    const double position = RV_MusicManager::getMusicCurTimes();
    const double length = RV_MusicManager::getMusicTimes();
    if (musicTimeLabel) musicTimeLabel->setString(timeText(position, length));
    if (musicProgress) musicProgress->setPercentage(musicProgressPercent(position, length));
    // The song counts as ended once the position reaches the length's whole seconds.
    if (std::trunc(position) >= std::trunc(length)) playingMusicEnd();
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
