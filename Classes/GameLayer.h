#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlayDelegates.h"
#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"
#include "engine/scene/Layer.h"
#include "record/RecordTake.h"
#include "record/ReplayPlayer.h"

namespace engine {
class Array;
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
inline constexpr int kLocalMusic = 700;  // the local music library panel
inline constexpr int kRecordList = 800;  // the recording library panel
inline constexpr int kSetting = 900;     // the drum settings panel
inline constexpr int kPanelZ = 100;
}  // namespace GameLayerTag

// The play surface: background, the ten pads flying in, the menu bar with its items, the gift
// badge, the music player's labels and progress bar, and the title banner. It turns touches into
// pad hits and shows the music player panel; a take (RecordTake) records, a replay player
// (ReplayPlayer) replays, and the recorder's and replay's operations here forward to them.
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
    // The pad whose drawn head or cymbal holds the point (layer space), the one drawn on top
    // where they overlap; nullptr off every pad and on the menu bar or the logo board, which
    // are drawn over the pads.
    DrumSprite* touchOnSprite(engine::Vec2 point) const;
    // Whether the point (layer space) lies on the pad's drawn head and nothing that is no pad
    // covers it there; pads drawn over it do not count (a finger keeps the pad it holds).
    bool isOnPad(const DrumSprite& pad, engine::Vec2 point) const;
    // A hit that is no touch (a MIDI note, Shift with the hi-hat key): the pad plays `stroke`
    // (its note's sound, its velocity's layer and gain) at its stored volume, held or not,
    // starting on `sampleTime` of the mixer's clock.
    void playPadFromInput(int padIndex, const PadStroke& stroke, int64_t sampleTime);
    // A hit whose sound another thread has already started on `sampleTime` at `volume` (a MIDI
    // note the audio callback played): the pad's bounce, and the hit in a running take.
    void showPadFromInput(int padIndex, const PadStroke& stroke, int64_t sampleTime, float volume);

    // Menu bar.
    void menuStartCallback(engine::Ref* sender);
    void menuPlayRecordCallback(engine::Ref* sender);
    void numUpdate(float dt);

    // Prompt above the menu bar.
    void addPromptMsg(const char* text, float fadeSeconds);
    void removePromptMsg(engine::Node* prompt);

    // Recorder: the take, timed on the sound clock (see RecordTake).
    void beginRecord();
    // Records a hit of pad `drumTag` at `volume` whose sound starts on `sample`.
    void recordEvent(int drumTag, int64_t sample, float volume, const PadStroke& stroke = {});
    // Ends a recording in progress and saves it under a name no other recording has; nothing
    // when none runs.
    void endRecord();
    // True when the writable folder's file `fileName` holds more than one root key.
    bool checkRecorFileValid(const std::string& fileName);
    void updateRecording(float dt);
    // The local date and time, "2024-03-05 14:07:09".
    std::string getStringWithTime();
    // The sound clock's time heard now, in seconds (the director's clock without sound).
    double getMillSecond();
    bool getIsRecording() const { return m_take.isRunning(); }

    // Replay (see ReplayPlayer). The song starts on a sample a little ahead, from its recorded
    // position; each hit is scheduled on that sample plus the sum of the gaps before it, a
    // window ahead, from the frame loop; pads bounce on the frame their sound is heard.
    // Reads the recording to replay.
    void recordData(const char* fileName);
    // Sorts keys by the integer value of their text, equal values keeping their order.
    void sortFor2dxArray(engine::Array* keys);
    // Starts the recording's song on the replay's first sample.
    void playingRecordBg(const char* fileName);
    // The frame step of a replay: schedules, bounces, and ends it after its last entry.
    void playingRecord();
    void updatePlayRecord(float dt);
    // Ends a replay (cancelling its hits that have not sounded) and stops the music; sends
    // "recordmusic_end_event" every time.
    void playingRecordEnd();
    bool getIsPlayingRecord() const { return isPlayingRecord; }
    const RecordReplay& getReplay() const { return m_player.replay(); }

    // Music player panel: while a song shows, the per-frame update keeps the time text and the
    // progress bar on the heard position and ends play-along at the song's end.
    void update(float dt) override;
    // Ends play-along and sends "bgmusic_end_event".
    void playingMusicEnd();
    std::string convertTimesToStr(double seconds);
    // Starts closing whichever panels are open; their items show released.
    void layerLogic();
    // The same, for the back key: false when no panel was open.
    bool closeOpenPanel();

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
    void listenToPanelsClosing();
    // The menu-bar item lit while the panel under `panelTag` is open.
    engine::MenuItem* itemOfPanel(int panelTag) const;
    // Turns the journals of takes that never ended into recordings, with a prompt that says so.
    void recoverTakes();
    void listenToSaveFailures();

    // Where the display stands on the bar and the insets of its texts, in points.
    static constexpr float kNameStripX = 100;
    static constexpr float kNameInset = 10;  // before the name
    static constexpr float kTimeInset = 12;  // after the time text
    static constexpr float kNameGap = 14;    // between the name's room and the time text
    // Shows the name in the menu bar's display, scrolling when it is wider than the room the
    // time text leaves it, and the time text at the display's right end.
    void showNameAndTime(const char* name, const std::string& time);
    // Whether the point (layer space) lies on the menu bar or the logo board.
    bool isOnBarOrBoard(engine::Vec2 point) const;
    // Whether a world point lies on a menu item that shows.
    bool isOnMenuItem(engine::Vec2 worldPoint) const;
    void hitPad(DrumSprite* pad, engine::Touch* touch);
    void releaseTouch(engine::Touch* touch);

    std::vector<DrumSprite*> drumSprites;  // topmost first: the pad drawn last leads
    std::map<int, engine::RefPtr<DrumSprite>> touchDrumMap;
    std::set<int> menuTouches;  // touches that landed on a menu item
    engine::Menu* menu = nullptr;
    bool isPlayingRecord = false;
    // The replay the music player panel shows: its length and where its clock starts.
    double recordTotalTime = 0;
    double recordStartTime = 0;
    engine::MenuItem* musicPlayingItem = nullptr;
    engine::MenuItem* localMusicItem = nullptr;
    engine::MenuItem* recordItem = nullptr;
    engine::MenuItem* recordListItem = nullptr;
    engine::MenuItem* settingItem = nullptr;
    engine::MenuItem* recordPlayingItem = nullptr;
    engine::MenuItem* recordingItem = nullptr;
    engine::Label* giftNumLabel = nullptr;
    engine::Sprite* tabBar = nullptr;
    engine::Sprite* logoBoard = nullptr;
    engine::Sprite* musicNameStrip = nullptr;  // the display the name and time stand in
    engine::Sprite* musicNameRoom = nullptr;   // the clip's shape: the part the name shows in
    engine::Label* musicNameLabel = nullptr;
    engine::Vec2 musicNameHome;
    engine::Label* musicTimeLabel = nullptr;
    engine::ProgressBar* musicProgress = nullptr;

    RecordTake m_take;
    ReplayPlayer m_player;
    // Points at this layer while it lives; a failed save on any thread posts a prompt that
    // checks it on the main thread.
    std::shared_ptr<GameLayer*> m_alive;
};
