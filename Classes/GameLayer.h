#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlayDelegates.h"
#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Array;
class Dictionary;
class Label;
class Menu;
class MenuItem;
class ProgressBar;
class Sprite;
}  // namespace engine

class DrumSprite;

// Tags and z orders of the play surface's nodes. The pads are tagged with their pad index (0 to
// 9); the menu bar holds the menu, whose items carry the item tags.
namespace GameLayerTag {
inline constexpr int kMenuBarZ = 9999;
inline constexpr int kBannerZ = 999;
inline constexpr int kMenu = 1000;
inline constexpr int kPrompt = 2000;
inline constexpr int kPromptLabel = 100;
inline constexpr int kLocalMusicItem = 100;
inline constexpr int kRecordListItem = 200;
inline constexpr int kRecordItem = 300;
inline constexpr int kSettingItem = 400;
inline constexpr int kMusicPlayingItem = 600;
inline constexpr int kGiftItem = 666;
}  // namespace GameLayerTag

// The play surface: background, the ten pads flying in, the menu bar with its items, the gift
// badge, the music player's labels and progress bar, and the title banner. It turns touches into
// pad hits and carries the state of the recorder, of replays and of the music player panel.
// Main thread only.
class GameLayer : public engine::Layer, public playRecordDelegate, public playMusicDelegate {
  public:
    static GameLayer* create();
    GameLayer();
    ~GameLayer() override;
    bool init() override;

    // playRecordDelegate / playMusicDelegate.
    void playRecordMusic(const char* fileName) override;
    void showMusicPlayer(const char* name) override;
    void showMusicPlayer(const char* name, float timeSeconds) override;

    // Touches, all of an event at once.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches);
    // The first pad (in hit-test order) whose hit box holds the point, or nullptr.
    DrumSprite* touchOnSprite(engine::Vec2 point) const;
    // A hit that is no touch (a MIDI note): the pad plays at its stored volume times
    // `velocityShare`, held or not, starting on `sampleTime` of the mixer's clock.
    void playPadFromInput(int padIndex, float velocityShare, int64_t sampleTime);
    // A pad's hit box in the layer's space.
    static engine::Rect padHitBox(const DrumSprite& pad);

    // Menu bar.
    void menuStartCallback(engine::Ref* sender);
    void menuPlayRecordCallback(engine::Ref* sender);
    void numUpdate(float dt);

    // Prompt above the menu bar.
    void addPromptMsg(const char* text, float fadeSeconds);
    void removePromptMsg(engine::Node* prompt);

    const char* typeName() const override { return "GameLayer"; }

    // Read access for tests and the desktop keyboard.
    const std::vector<DrumSprite*>& getDrumSprites() const { return drumSprites; }
    const std::map<int, engine::RefPtr<DrumSprite>>& getTouchDrumMap() const {
        return touchDrumMap;
    }

  private:
    // What init lays out, one helper per part of the surface.
    void addBackground(engine::Size visible);
    void addPads(engine::Vec2 origin, engine::Size visible);
    bool addMenuBar(float width);
    void addSongAnimation();
    void addGiftBadge(engine::MenuItem* giftItem);
    void addNameStrip();
    void addMusicTimeAndProgress(float width);
    void addBanner();
    void listenToTouches();

    // Whether a world point lies on a menu item that shows.
    bool isOnMenuItem(engine::Vec2 worldPoint) const;
    void hitPad(DrumSprite* pad, engine::Touch* touch);
    void releaseTouch(engine::Touch* touch);

    std::vector<DrumSprite*> drumSprites;
    std::map<int, engine::RefPtr<DrumSprite>> touchDrumMap;
    std::set<int> menuTouches;  // touches that landed on a menu item
    engine::Menu* menu = nullptr;
    bool isRecording = false;
    bool isPlayingRecord = false;
    std::string recordFileName;
    std::string recordFilePath;
    engine::RefPtr<engine::Dictionary> recordDic;
    engine::RefPtr<engine::Array> recordEvents;
    int playIndex = 0;
    int recordCount = 0;
    double recordTotalTime = 0;
    double recordStartTime = 0;
    double lastEventTime = 0;
    double recordBeginTime = 0;
    engine::MenuItem* musicPlayingItem = nullptr;
    engine::MenuItem* localMusicItem = nullptr;
    engine::MenuItem* recordItem = nullptr;
    engine::MenuItem* recordListItem = nullptr;
    engine::MenuItem* settingItem = nullptr;
    engine::MenuItem* recordPlayingItem = nullptr;
    engine::MenuItem* recordingItem = nullptr;
    engine::Label* giftNumLabel = nullptr;
    engine::Sprite* tabBar = nullptr;
    engine::Label* musicNameLabel = nullptr;
    engine::Vec2 musicNameHome;
    engine::Label* musicTimeLabel = nullptr;
    engine::ProgressBar* musicProgress = nullptr;
};
