#include "GameLayer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "GameDataManager.h"
#include "HostActivity.h"
#include "ListPanel.h"
#include "RV/RV_MusicManager.h"
#include "RecordJournal.h"
#include "RecordNames.h"
#include "SettingsKeys.h"
#include "SoundClock.h"
#include "TimeText.h"
#include "WritableFolder.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Array.h"
#include "engine/base/Context.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveFailures.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ClipNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

using namespace engine;

namespace {

constexpr int kSampleRate = AudioEngine::kSampleRate;

}  // namespace

GameLayer* GameLayer::create() {
    return createNode<GameLayer>();
}

GameLayer::GameLayer()
    : m_player([this](int tag) { return dynamic_cast<DrumSprite*>(getChildByTag(tag)); }) {}

GameLayer::~GameLayer() {
    if (m_alive) {
        *m_alive = nullptr;
        setSaveFailureListener({});
    }
}

bool GameLayer::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    addBackground(visible);
    addPads(origin, visible);
    if (!addMenuBar(visible.width)) return false;
    addNameStrip();
    addMusicTimeAndProgress(visible.width);
    addBanner();
    listenToTouches();
    schedule([this](float dt) { numUpdate(dt); }, 0.0f, "numUpdate");
    recoverTakes();
    listenToSaveFailures();
    return true;
}

// A save that fails (settings, a recording, on whatever thread) is told once per folder and
// reason in the prompt, besides the line on stderr.
void GameLayer::listenToSaveFailures() {
    const auto promptText = [](const SaveFailure& failure) {
        return "Cannot save in \"" + failure.folder + "\": " + failure.reason;
    };
    m_alive = std::make_shared<GameLayer*>(this);
    MainThreadQueue* mainThread = &Director::getInstance()->getMainThreadQueue();
    setSaveFailureListener([alive = m_alive, mainThread, promptText](const SaveFailure& failure) {
        mainThread->post([alive, text = promptText(failure)] {
            if (GameLayer* layer = *alive) layer->addPromptMsg(text.c_str(), 5.0f);
        });
    });
    // A save may have failed before the play surface existed (the first-run settings).
    if (const std::optional<SaveFailure> earlier = lastSaveFailure())
        addPromptMsg(promptText(*earlier).c_str(), 5.0f);
}

void GameLayer::recoverTakes() {
    const std::string folder = writableFolder();
    if (folder.empty()) return;
    const std::vector<RecoveredRecording> recovered = recoverRecordJournals(folder);
    if (!recovered.empty()) addPromptMsg("Record Recovered", 3.0f);
}

void GameLayer::addBackground(Size visible) {
    Sprite* background = Sprite::create("home_bg.jpg");
    if (!background) return;
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background, 0);
    background->setOpacity(0);
    background->runAction(FadeIn::create(1.0f));
}

void GameLayer::addPads(Vec2 origin, Size visible) {
    const float W = visible.width;
    const float H = visible.height;
    const auto target = [&](int i) {
        const Vec2 p = padPosition[padTableIndex(i)];
        // In double, so that 490 / 720 * 720 comes back as exactly 490.
        return Vec2(static_cast<float>(origin.x + p.x / 1280.0 * W),
                    static_cast<float>(origin.y + p.y / 720.0 * H));
    };
    const Vec2 reference = target(0);
    for (int i = 0; i < currentPadCount(); ++i) {
        DrumSprite* pad = DrumSprite::createWithSpriteFrameName(padImage[padTableIndex(i)], i);
        if (!pad) continue;  // the factory has reported the missing picture
        pad->setAnchorPoint({0.5f, 0.5f});
        addChild(pad, 0);
        pad->setTag(i);
        // Pads in line with the bass drum rise from below, the others come in from their side.
        const Vec2 end = target(i);
        Vec2 start(end.x + W, end.y);
        if (end.x == reference.x) {
            start = Vec2(end.x, end.y - H);
        } else if (end.x < reference.x) {
            start = Vec2(end.x - W, end.y);
        }
        pad->setPosition(start);
        const float t = padMoveInTime[padTableIndex(i)];
        pad->runAction(
            Sequence::create({DelayTime::create(0.5f), EaseIn::create(MoveTo::create(t, end), t)}));
        drumSprites.push_back(pad);
    }
    // Hit tests try the pad created last first.
    std::reverse(drumSprites.begin(), drumSprites.end());
}

bool GameLayer::addMenuBar(float W) {
    tabBar = Sprite::createWithSpriteFrameName("home_tab_bg.jpg");
    if (!tabBar) return false;
    tabBar->setAnchorPoint({0, 0});
    tabBar->setPosition(0, -tabBar->getContentSize().height);
    addChild(tabBar, GameLayerTag::kMenuBarZ);
    tabBar->runAction(MoveTo::create(0.5f, {0, 0}));
    const float h = tabBar->getContentSize().height;

    menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setAnchorPoint({0.5f, 0.5f});
    tabBar->addChild(menu, 0, GameLayerTag::kMenu);

    auto start = [this](Ref* sender) { menuStartCallback(sender); };
    auto place = [&](MenuItem* item, float f, int tag, bool visibleAtStart) {
        if (!item) return item;
        item->setPosition(W * f, h / 2);
        if (tag != Node::kNoTag) item->setTag(tag);
        item->setVisible(visibleAtStart);
        menu->addChild(item);
        return item;
    };
    // The four items at the left end share a place; one of them shows at a time.
    constexpr float kLeft = 0.04296875f;
    localMusicItem = place(listpanel::makeItem("home_button01.jpg", "home_button01_on.jpg", start),
                           kLeft, GameLayerTag::kLocalMusicItem, true);
    musicPlayingItem =
        place(listpanel::makeItem("home_button02.jpg", "home_button02_on.jpg", start), kLeft,
              GameLayerTag::kMusicPlayingItem, false);
    recordPlayingItem =
        place(listpanel::makeItem("home_button07.jpg", "home_button07_on.jpg",
                                  [this](Ref* sender) { menuPlayRecordCallback(sender); }),
              kLeft, Node::kNoTag, false);
    recordingItem = place(listpanel::makeItem("home_button06.jpg", "home_button06.jpg", start),
                          kLeft, Node::kNoTag, false);
    addSongAnimation();

    MenuItem* giftItem =
        place(listpanel::makeItem("home_button08.jpg", "home_button08_on.jpg", start), 0.95703125f,
              GameLayerTag::kGiftItem, true);
    recordListItem = place(listpanel::makeItem("home_button04.jpg", "home_button04_on.jpg", start),
                           0.78515625f, GameLayerTag::kRecordListItem, true);
    recordItem = place(listpanel::makeItem("home_button03.jpg", "home_button03_on.jpg", start),
                       0.69921875f, GameLayerTag::kRecordItem, true);
    settingItem = place(listpanel::makeItem("home_button05.jpg", "home_button05_on.jpg", start),
                        0.87109375f, GameLayerTag::kSettingItem, true);
    addGiftBadge(giftItem);
    return true;
}

void GameLayer::addSongAnimation() {
    // The song-playing animation sits on the song item.
    if (ArmatureDataManager* armatures = context().armatureData) {
        armatures->addArmatureFileInfo("NewAnimation.ExportJson");
    }
    Armature* animation = Armature::create("NewAnimation");
    if (!animation) return;
    animation->getAnimation()->playWithIndex(0);
    if (musicPlayingItem) {
        const Size s = musicPlayingItem->getContentSize();
        animation->setPosition(s.width / 2, s.height / 2);
        musicPlayingItem->addChild(animation);
    }
}

void GameLayer::addGiftBadge(MenuItem* giftItem) {
    if (!giftItem) return;
    Sprite* badge = Sprite::create("icon_shop_bg.png");
    if (!badge) return;
    const Size s = giftItem->getContentSize();
    badge->setPosition(static_cast<float>(s.width / 1.4), static_cast<float>(s.height / 1.55));
    badge->setScale(0.55f);
    giftItem->addChild(badge);
    giftNumLabel = Label::createWithSystemFont(std::to_string(hostGiftCount()), "Arial", 30);
    const Size b = badge->getContentSize();
    giftNumLabel->setPosition(b.width / 2, b.height / 2);
    badge->addChild(giftNumLabel);
}

void GameLayer::addNameStrip() {
    // The name strip shows the song or recording name, cut to the strip's outline.
    Sprite* strip = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    if (!strip) return;
    const float h = tabBar->getContentSize().height;
    Node* stencil = Node::create();
    Sprite* stencilShape = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    stencilShape->setAnchorPoint({0, 0.5f});
    stencilShape->setPosition(100, h / 2);
    stencil->addChild(stencilShape);
    ClipNode* clip = ClipNode::create(stencil);
    clip->setInverted(false);
    clip->setAlphaThreshold(0);
    tabBar->addChild(clip);
    strip->setAnchorPoint({0, 0.5f});
    strip->setPosition(100, h / 2);
    clip->addChild(strip);

    musicNameLabel = Label::createWithSystemFont("", "Arial", 40);
    musicNameLabel->setAnchorPoint({0, 0.5f});
    musicNameLabel->setPosition(10, strip->getContentSize().height / 2);
    musicNameLabel->setColor(Color3B::white());
    strip->addChild(musicNameLabel);
    musicNameHome = musicNameLabel->getPosition();
}

void GameLayer::addMusicTimeAndProgress(float W) {
    const float h = tabBar->getContentSize().height;
    musicTimeLabel = Label::createWithSystemFont("", "Arial", 40);
    musicTimeLabel->setAnchorPoint({0.5f, 0.5f});
    musicTimeLabel->setPosition(W / 2, h / 2);
    musicTimeLabel->setColor(Color3B::white());
    tabBar->addChild(musicTimeLabel);

    if (Sprite* bar = Sprite::createWithSpriteFrameName("home_music_progress.png")) {
        musicProgress = ProgressBar::create(bar);
        musicProgress->setMidpoint({0, 0});
        musicProgress->setBarChangeRate({1, 0});
        musicProgress->setPercentage(0);
        musicProgress->setAnchorPoint({0, 0});
        musicProgress->setPosition(0, 110);
        addChild(musicProgress, 0);
    }
}

void GameLayer::addBanner() {
    Sprite* banner = Sprite::create("ad_logo.png");
    if (!banner) return;
    banner->setAnchorPoint({0.5f, 1});
    banner->setPosition(getContentSize().width / 2, getContentSize().height);
    addChild(banner, GameLayerTag::kBannerZ);
}

void GameLayer::listenToTouches() {
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { onTouchesBegan(t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { onTouchesMoved(t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { onTouchesEnded(t); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) {
        onTouchesCancelled(t);
    };
    if (EventDispatcher* events = context().eventDispatcher)
        events->addEventListenerWithSceneGraphPriority(listener, this);
}

// --- Touch-to-hit ---

Rect GameLayer::padHitBox(const DrumSprite& pad) {
    const Size hit = padHitSize[padTableIndex(pad.getTag())];
    const Rect box = pad.getBoundingBox();
    return Rect(box.origin.x + (box.size.width - hit.width - 10) / 2,
                box.origin.y + (box.size.height - hit.height - 10) / 2, hit.width - 10,
                hit.height - 10);
}

DrumSprite* GameLayer::touchOnSprite(Vec2 point) const {
    for (DrumSprite* pad : drumSprites) {
        if (pad && padHitBox(*pad).containsPoint(point)) return pad;
    }
    return nullptr;
}

void GameLayer::hitPad(DrumSprite* pad, Touch* touch) {
    touchDrumMap[touch->getId()] = pad;
    const float volume = SettingsKeys::drumVolume(pad->getTag());
    const int64_t sounded = pad->play(volume);
    pad->toggle(true);
    // A silent hit (its pad held by another finger) counts where a live hit sounds now.
    if (m_take.isRunning())
        recordEvent(pad->getTag(), sounded >= 0 ? sounded : SoundClock::now().live, volume);
}

void GameLayer::releaseTouch(Touch* touch) {
    auto it = touchDrumMap.find(touch->getId());
    if (it == touchDrumMap.end()) return;
    RefPtr<DrumSprite> held = it->second;
    touchDrumMap.erase(it);
    if (held) held->toggle(false);
}

bool GameLayer::isOnMenuItem(Vec2 worldPoint) const {
    if (!menu || !menu->isShownWithAncestors()) return false;
    for (const auto& child : menu->getChildren()) {
        if (dynamic_cast<const MenuItem*>(child.get()) && child->isShownWithAncestors() &&
            child->getWorldBoundingBox().containsPoint(worldPoint))
            return true;
    }
    return false;
}

void GameLayer::onTouchesBegan(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        // The menu takes one touch at a time; any other that lands on an item is the menu's
        // too, for as long as it lasts, and never plays a pad.
        if (isOnMenuItem(touch->getLocation())) {
            menuTouches.insert(touch->getId());
            continue;
        }
        if (DrumSprite* pad = touchOnSprite(convertToNodeSpace(touch->getLocation())))
            hitPad(pad, touch);
    }
}

void GameLayer::onTouchesMoved(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        if (menuTouches.count(touch->getId())) continue;
        const Vec2 point = convertToNodeSpace(touch->getLocation());
        DrumSprite* pad = touchOnSprite(point);
        auto it = touchDrumMap.find(touch->getId());
        if (it != touchDrumMap.end() && it->second &&
            !padHitBox(*it->second).containsPoint(point)) {
            releaseTouch(touch);
        }
        if (pad && !pad->isSelected()) {
            releaseTouch(touch);
            hitPad(pad, touch);
        }
    }
}

void GameLayer::onTouchesEnded(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        menuTouches.erase(touch->getId());
        releaseTouch(touch);
    }
}

void GameLayer::onTouchesCancelled(const std::vector<Touch*>& touches) {
    onTouchesEnded(touches);
}

void GameLayer::playPadFromInput(int padIndex, float velocityShare, int64_t sampleTime) {
    if (padIndex < 0 || padIndex >= currentPadCount()) return;
    auto* pad = dynamic_cast<DrumSprite*>(getChildByTag(padIndex));
    if (!pad) return;
    // A bounce would stop a pad still flying in where it is; running actions at rest scale are
    // that flight, so the pad only sounds.
    const bool flyingIn = pad->getNumberOfRunningActions() > 0 && pad->getScale() == 1.0f;
    const float volume = SettingsKeys::drumVolume(padIndex) * velocityShare;
    const int64_t sounded = pad->strike(volume, !flyingIn, sampleTime);
    if (m_take.isRunning()) recordEvent(padIndex, sounded >= 0 ? sounded : sampleTime, volume);
}

// --- Recorder ---

double GameLayer::getMillSecond() {
    return static_cast<double>(SoundClock::now().heard) / kSampleRate;
}

std::string GameLayer::getStringWithTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return recordNameForTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

void GameLayer::beginRecord() {
    if (recordItem) {
        recordItem->runAction(RepeatForever::create(
            Sequence::create({FadeOut::create(0.45f), FadeIn::create(0.3f)})));
    }
    addPromptMsg("Recording..", 2.0f);
    // The start is the sample heard now: the one whose song position the host reports.
    m_take.begin(writableFolder(), getStringWithTime(), SoundClock::now().heard, kSampleRate);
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
    schedule([this](float dt) { updateRecording(dt); }, 1.0f / 60, "updateRecording");
}

void GameLayer::recordEvent(int drumTag, int64_t sample, float volume) {
    m_take.addHit(drumTag, sample, volume);
}

void GameLayer::updateRecording(float) {
    if (musicTimeLabel)
        musicTimeLabel->setString(convertTimesToStr(m_take.secondsAt(SoundClock::now().heard)));
}

bool GameLayer::checkRecorFileValid(const std::string& fileName) {
    return isValidRecording(*GameDataManager::getInstance()->readPlist(fileName, true));
}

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
        recordItem->setOpacity(255);
    }
    if (recordingItem) recordingItem->setVisible(false);
    if (localMusicItem) localMusicItem->setVisible(true);
    if (saved == RecordSaveResult::failed)
        log("recording: \"%s\" could not be saved", m_take.filePath().c_str());
    addPromptMsg(saved == RecordSaveResult::saved ? "Record End, Save File" : "Record End", 1.0f);
}

// --- Replay ---

void GameLayer::sortFor2dxArray(Array* keys) {
    if (!keys) return;
    std::vector<std::string> texts;
    texts.reserve(keys->count());
    for (const auto& key : keys->objects()) {
        auto* text = dynamic_cast<String*>(key.get());
        texts.push_back(text ? text->getString() : std::string());
    }
    sortRecordKeys(texts);
    keys->removeAllObjects();
    for (std::string& text : texts) keys->addObject(String::create(std::move(text)));
}

void GameLayer::recordData(const char* fileName) {
    m_player.load(fileName ? fileName : "", currentPadCount());
}

void GameLayer::playingRecordBg(const char* fileName) {
    m_player.startSong(fileName ? fileName : "");
}

void GameLayer::playRecordMusic(const char* fileName) {
    m_player.stop();
    stopAllActions();
    unscheduleAllCallbacks();
    endRecord();
    recordData(fileName);
    m_player.start(SoundClock::now());
    playingRecordBg(fileName);
    playingRecord();
    schedule([this](float) { playingRecord(); }, 0.0f, "playingRecord");
}

void GameLayer::playingRecord() {
    if (m_player.step(SoundClock::now())) playingRecordEnd();
}

void GameLayer::showMusicPlayer(const char* name, float timeSeconds) {
    recordTotalTime = timeSeconds;
    recordStartTime = 0;
    const std::string text = convertTimesToStr(0) + " / " + convertTimesToStr(recordTotalTime);
    if (recordPlayingItem) recordPlayingItem->setVisible(true);
    if (localMusicItem) localMusicItem->setVisible(false);
    isPlayingRecord = true;
    const float barHeight = tabBar ? tabBar->getContentSize().height : 0;
    if (musicTimeLabel) {
        musicTimeLabel->setVisible(true);
        musicTimeLabel->setString(text);
        if (tabBar) musicTimeLabel->setPosition(tabBar->getContentSize().width / 2, barHeight / 2);
    }
    if (musicNameLabel) {
        musicNameLabel->setVisible(true);
        musicNameLabel->stopAllActions();
        musicNameLabel->setString(name ? name : "");
        musicNameLabel->setPosition(musicNameHome);
        const float width = musicNameLabel->getContentSize().width;
        if (width > 400) {
            musicNameLabel->runAction(RepeatForever::create(Sequence::create(
                {MoveTo::create(6.0f, {musicNameHome.x - width, musicNameHome.y}),
                 MoveTo::create(0.0f, {musicNameHome.x + 350, musicNameHome.y})})));
        } else if (musicTimeLabel) {
            musicTimeLabel->setPosition(width + 250, barHeight / 2);
        }
    }
    // The replay's clock: its start sample, on the sound clock the hits follow.
    recordStartTime = static_cast<double>(m_player.isRunning() ? m_player.startSample()
                                                               : SoundClock::now().heard) /
                      kSampleRate;
    schedule([this](float dt) { updatePlayRecord(dt); }, 1.0f / 60, "updatePlayRecord");
}

void GameLayer::updatePlayRecord(float) {
    const double elapsed = std::max(0.0, getMillSecond() - recordStartTime);
    if (musicTimeLabel) {
        musicTimeLabel->setString(convertTimesToStr(elapsed) + " / " +
                                  convertTimesToStr(recordTotalTime));
    }
    if (musicProgress)
        musicProgress->setPercentage(replayProgressPercent(elapsed, recordTotalTime));
    if (elapsed >= recordTotalTime) unschedule("updatePlayRecord");
}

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
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher().dispatchCustomEvent("recordmusic_end_event");
}

// --- Prompt ---

void GameLayer::addPromptMsg(const char* text, float fadeSeconds) {
    if (Node* old = getChildByTag(GameLayerTag::kPrompt)) {
        old->stopAllActions();
        removePromptMsg(old);
    }
    Sprite* background = Sprite::createWithSpriteFrameName("home_prompt_bg.png");
    if (!background) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(visible.width / 2,
                            (tabBar ? tabBar->getContentSize().height : 0) - 0.1f);
    addChild(background, 0, GameLayerTag::kPrompt);
    Label* label = Label::createWithSystemFont(text, "Arial", 40);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(background->getContentSize().width / 2,
                       background->getContentSize().height / 2);
    label->setColor(Color3B::white());
    // A long message (a folder's name) shrinks to fit its box.
    const float room = background->getContentSize().width - 24;
    if (label->getContentSize().width > room) label->setScale(room / label->getContentSize().width);
    background->addChild(label, 0, GameLayerTag::kPromptLabel);
    background->runAction(
        Sequence::create({FadeOut::create(fadeSeconds),
                          CallFunc::create([this, background] { removePromptMsg(background); })}));
}

void GameLayer::removePromptMsg(Node* prompt) {
    if (prompt) prompt->removeFromParent();
}
