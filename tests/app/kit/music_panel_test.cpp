// The music player on the menu bar and the local music library, through real touches in
// virtual time over a host player the test drives.

#include <cmath>

#include "PanelKit.h"
#include "RV/RV_ControlSlider.h"
#include "SettingsKeys.h"
#include "TimeText.h"
#include "engine/scene/ProgressBar.h"
#include "panels/LocalMusicLayer.h"

using namespace engine;

class MusicPanel : public PanelKit {
  protected:
    LocalMusicLayer* openLibrary() {
        tapItem(GameLayerTag::kLocalMusicItem);
        kit->advance(0.5);
        return panel<LocalMusicLayer>(GameLayerTag::kLocalMusic);
    }
    MenuItem* playButton(LocalMusicLayer* library, int row) {
        TableViewCell* cell = library->getTableView()->cellAtIndex(row);
        Node* buttons = cell ? cell->getChildByTag(1000) : nullptr;
        return buttons ? dynamic_cast<MenuItem*>(buttons->getChildByTag(row)) : nullptr;
    }
    Label* nameLabel(LocalMusicLayer* library, int row) {
        TableViewCell* cell = library->getTableView()->cellAtIndex(row);
        Node* background = cell ? cell->getChildByTag(999)->getChildByTag(row) : nullptr;
        return background ? dynamic_cast<Label*>(background->getChildByTag(row + 10000)) : nullptr;
    }
    Label* nameOnBar() {
        return dynamic_cast<Label*>(find(layer, [](Node* n) {
            auto* label = dynamic_cast<Label*>(n);
            return label && label->getSystemFontSize() == 40 && label->getAnchorPoint().x == 0;
        }));
    }
    Label* timeOnBar() {
        return dynamic_cast<Label*>(find(layer, [](Node* n) {
            auto* label = dynamic_cast<Label*>(n);
            return label && label->getSystemFontSize() == 28 && label->getAnchorPoint().x == 1;
        }));
    }
    ProgressBar* progress() {
        return dynamic_cast<ProgressBar*>(
            find(layer, [](Node* n) { return dynamic_cast<ProgressBar*>(n) != nullptr; }));
    }
};

TEST(MusicTimes, TimeTextsAndProgressShares) {
    const struct {
        double seconds;
        const char* text;
    } times[] = {{0, "00:00"},       {59.9, "00:59"},      {61, "01:01"},        {3599, "59:59"},
                 {3600, "01:00:00"}, {3725.5, "01:02:05"}, {360000, "100:00:00"}};
    for (const auto& t : times) EXPECT_EQ(convertTimesToStr(t.seconds), t.text) << t.seconds;

    // A length of 0 (a host without "getMusicTimes") gives 0, never a NaN.
    const struct {
        double position, length;
        float percent;
    } shares[] = {{0, 0, 0},   {3, 0, 0},    {30, 60, 50}, {90, 60, 100},
                  {-1, 60, 0}, {NAN, 60, 0}, {1, NAN, 0},  {1, -5, 0}};
    for (const auto& s : shares) {
        const float p = musicProgressPercent(s.position, s.length);
        EXPECT_FALSE(std::isnan(p));
        EXPECT_FLOAT_EQ(p, s.percent) << s.position << " / " << s.length;
    }
}

// A song started from the library shows its name, time text and progress in the bar's display,
// the time text at its right end; a name that fits the room left of the time text stays, one
// point wider scrolls; the time text never leaves the display. A second song puts the name back
// home and the per-frame update still runs once a frame.
TEST_F(MusicPanel, NamesTimesAndASecondSong) {
    // The display is 410 wide: 10 before the name, 14 between it and the 16-wide time text, 12
    // after that.
    const std::string wide400(358, 'a'), wide401(359, 'b');
    music.names = {wide400, wide401};
    music.urls = {"/s/400.ogg", "/s/401.ogg"};
    music.length = 3725.5;
    music.position = 61;
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    tapNode(playButton(library, 0));
    Label* name = nameOnBar();
    Label* time = timeOnBar();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(barItem(GameLayerTag::kMusicPlayingItem)->isVisible());
    EXPECT_FALSE(barItem(GameLayerTag::kLocalMusicItem)->isVisible());
    EXPECT_EQ(name->getString(), wide400);
    EXPECT_EQ(time->getString(), "01:01 / 01:02:05");
    EXPECT_FLOAT_EQ(time->getPosition().x, 498);
    EXPECT_EQ(name->getNumberOfRunningActions(), 0);
    Node* display = find(layer, [](Node* n) {
        return n->getContentSize().width == 410 && n->getContentSize().height == 64;
    });
    ASSERT_NE(display, nullptr);
    const auto timeInside = [&] {
        return display->getWorldBoundingBox().containsPoint(time->convertToWorldSpace({0, 0})) &&
               display->getWorldBoundingBox().containsPoint(time->convertToWorldSpace(
                   {time->getContentSize().width, time->getContentSize().height}));
    };
    EXPECT_TRUE(timeInside());
    const Vec2 home = name->getPosition();
    kit->advanceFrame();
    EXPECT_NEAR(progress()->getPercentage(), 61 / 3725.5 * 100, 1e-3);

    tapNode(playButton(library, 1));
    EXPECT_EQ(name->getString(), wide401);
    EXPECT_EQ(name->getNumberOfRunningActions(), 1);
    EXPECT_FLOAT_EQ(time->getPosition().x, 498);
    EXPECT_TRUE(timeInside());
    kit->advance(1.0);
    EXPECT_LT(name->getPosition().x, home.x);  // scrolling out to the left

    tapNode(playButton(library, 0));
    EXPECT_EQ(name->getPosition(), home);
    EXPECT_EQ(name->getNumberOfRunningActions(), 0);
    music.positionReads = 0;
    kit->advance(0.5);
    EXPECT_EQ(music.positionReads, 30);  // one read a frame, 60 frames a second
    EXPECT_EQ(music.count("initPlayerWithURL:/s/400.ogg"), 2);
}

// The song counts as ended when the position reaches the length's whole seconds: 185.7 ends at
// 185.0. The end stops the host's player, puts the bar back and sends "bgmusic_end_event",
// which returns the library's playing row to normal. A length of 0 ends at the first frame.
TEST_F(MusicPanel, TheEndOfASongAtTheLengthsWholeSeconds) {
    music.names = {"Long One"};
    music.urls = {"/s/long.ogg"};
    music.length = 185.7;
    music.position = 184.99;
    LocalMusicLayer* library = openLibrary();
    tapNode(playButton(library, 0));
    EXPECT_TRUE(pressed(playButton(library, 0)));
    EXPECT_EQ(nameLabel(library, 0)->getColor(), (Color3B{255, 255, 0}));
    kit->advance(0.2);
    const int events = musicEndEvents;
    const int stops = music.count("stopMusic");
    EXPECT_TRUE(barItem(GameLayerTag::kMusicPlayingItem)->isVisible());

    music.position = 185.0;
    kit->advanceFrame();
    EXPECT_EQ(musicEndEvents, events + 1);
    EXPECT_EQ(music.count("stopMusic"), stops + 1);
    EXPECT_FALSE(barItem(GameLayerTag::kMusicPlayingItem)->isVisible());
    EXPECT_TRUE(barItem(GameLayerTag::kLocalMusicItem)->isVisible());
    EXPECT_FLOAT_EQ(progress()->getPercentage(), 0);
    EXPECT_FALSE(timeOnBar()->isVisible());
    EXPECT_FALSE(pressed(playButton(library, 0)));
    EXPECT_EQ(nameLabel(library, 0)->getColor(), Color3B::white());
    kit->advance(0.2);
    EXPECT_EQ(musicEndEvents, events + 1);  // the update stopped with it

    music.length = 0;
    music.position = 0;
    tapNode(playButton(library, 0));
    kit->advanceFrame();
    EXPECT_EQ(musicEndEvents, events + 2);
    EXPECT_FALSE(std::isnan(progress()->getPercentage()));
}

// Opening the recording library while a song plays stops the song and sends the event.
TEST_F(MusicPanel, OpeningAnotherPanelEndsPlayAlong) {
    music.names = {"One"};
    music.urls = {"/s/one.ogg"};
    music.length = 100;
    music.position = 10;
    tapNode(playButton(openLibrary(), 0));
    const int events = musicEndEvents;
    tapItem(GameLayerTag::kRecordListItem);
    EXPECT_FALSE(music.playing);
    EXPECT_GT(musicEndEvents, events);
    EXPECT_FALSE(barItem(GameLayerTag::kMusicPlayingItem)->isVisible());
    EXPECT_TRUE(barItem(GameLayerTag::kLocalMusicItem)->isVisible());
}

namespace {

// Ten 3-byte characters: 30 bytes, the most a row's name shows whole.
std::string tenWide() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\xe6\x97\xa5";
    return text;
}

}  // namespace

// A row's name is cut to 30 bytes and "..." on whole characters; the bar shows it in full.
TEST_F(MusicPanel, LongNamesAreCutOnWholeCharactersInTheRows) {
    const std::string ascii35(35, 'x');
    music.names = {ascii35, tenWide(), tenWide() + "\xe6\x97\xa5"};
    music.urls = {"/a", "/b", "/c"};
    music.length = 60;
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(nameLabel(library, 0)->getString(), std::string(30, 'x') + "...");
    EXPECT_EQ(nameLabel(library, 1)->getString(), tenWide());
    EXPECT_EQ(nameLabel(library, 2)->getString(), tenWide() + "...");
    tapNode(playButton(library, 0));
    EXPECT_EQ(nameOnBar()->getString(), ascii35);
}

// The cut keeps a 3-byte character that starts on the 30th byte whole, and copies one cut short
// by the text's end only as far as it goes.
TEST(MusicNames, TheCutKeepsACharacterOnItsLastByteWhole) {
    const std::string cut = std::string(29, 'y') + "\xe6\x97\xa5" + "zz";
    EXPECT_EQ(LocalMusicLayer::mySubstr(cut, 30), std::string(29, 'y') + "\xe6\x97\xa5...");
    EXPECT_EQ(LocalMusicLayer::mySubstr(std::string(29, 'y') + "\xe6", 30),
              std::string(29, 'y') + "\xe6...");
}

// Two songs of one name: either row plays the later one's location.
TEST_F(MusicPanel, TwoSongsOfOneNamePlayTheLaterOnesLocation) {
    music.names = {"A", "Twin", "Twin"};
    music.urls = {"/a", "/twin-1", "/twin-2"};
    music.length = 60;
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    tapNode(playButton(library, 1));
    EXPECT_EQ(music.held, "/twin-2");
    tapNode(playButton(library, 2));
    EXPECT_EQ(music.held, "/twin-2");
}

// Playing another row moves the playing marks (the pressed button, the yellow name) to it.
TEST_F(MusicPanel, SwitchingRowsMovesThePlayingMarks) {
    music.names = {"A", "B", "C", "D"};
    music.urls = {"/a", "/b", "/c", "/d"};
    music.length = 60;
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    tapNode(playButton(library, 3));
    EXPECT_TRUE(pressed(playButton(library, 3)));
    EXPECT_EQ(nameLabel(library, 3)->getColor(), (Color3B{255, 255, 0}));
    tapNode(playButton(library, 0));
    EXPECT_EQ(music.held, "/a");
    EXPECT_FALSE(pressed(playButton(library, 3)));
    EXPECT_EQ(nameLabel(library, 3)->getColor(), Color3B::white());
    EXPECT_TRUE(pressed(playButton(library, 0)));
    EXPECT_EQ(nameLabel(library, 0)->getColor(), (Color3B{255, 255, 0}));
}

// Three songs fill five rows: the two extra rows show no name and do nothing when touched; a
// touch on a song's row (not only its button) plays it.
TEST_F(MusicPanel, RowsBeyondTheSongsAreInert) {
    music.names = {"A", "B", "C"};
    music.urls = {"/a", "/b", "/c"};
    music.length = 60;
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->getTableView()->getRowCount(), 5);
    EXPECT_EQ(nameLabel(library, 3), nullptr);
    const size_t calls = music.calls.size();
    tapNode(playButton(library, 4));
    tap(centre(library->getTableView()->cellAtIndex(3)));
    EXPECT_EQ(music.calls.size(), calls);
    tap(centre(library->getTableView()->cellAtIndex(2)));
    EXPECT_EQ(music.held, "/c");
}

// The volume fader shows a stored 1.0 as 0.96 and sends nothing on opening; moving it sets the
// host's volume, lifting also stores it. A touch just outside the panel closes it, a touch on
// the fader (right of the panel) does not.
TEST_F(MusicPanel, TheVolumeFaderAndTouchesAroundThePanel) {
    SettingsKeys::setBgVolume(1.0f);
    music.calls.clear();
    LocalMusicLayer* library = openLibrary();
    ASSERT_NE(library, nullptr);
    auto* fader = dynamic_cast<RV_ControlSlider*>(library->getChildByTag(555));
    ASSERT_NE(fader, nullptr);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.96f);
    EXPECT_FALSE(music.called("setvolume"));

    // The fader stands vertically right of the panel; its track runs along its own x.
    const Size track = fader->getBackgroundSprite()->getContentSize();
    const Vec2 low =
        fader->convertToWorldSpace({track.width * 0.25f, fader->getContentSize().height / 2});
    const Vec2 high =
        fader->convertToWorldSpace({track.width * 0.5f, fader->getContentSize().height / 2});
    down(low);
    kit->advanceFrame();
    EXPECT_TRUE(music.called("setvolume"));
    move(high);
    kit->advanceFrame();
    EXPECT_FLOAT_EQ(SettingsKeys::bgVolume(), 1.0f);  // nothing stored while moving
    up(high);
    kit->advanceFrame();
    EXPECT_NEAR(SettingsKeys::bgVolume(), 0.5f, 0.02f);
    EXPECT_NE(layer->getChildByTag(GameLayerTag::kLocalMusic), nullptr);

    Node* background = library->getChildByTag(888);
    const Rect box = background->getBoundingBox();
    const float faderX = fader->getPosition().x;
    ASSERT_GT(faderX, box.maxX());
    tap(library->convertToWorldSpace({faderX, box.midY()}));  // on the fader
    kit->advance(0.5);
    EXPECT_NE(layer->getChildByTag(GameLayerTag::kLocalMusic), nullptr);
    tap(library->convertToWorldSpace({box.midX(), box.minY() + 2}));  // just inside
    kit->advance(0.5);
    EXPECT_NE(layer->getChildByTag(GameLayerTag::kLocalMusic), nullptr);
    tap(library->convertToWorldSpace({box.midX(), box.minY() - 2}));  // just outside
    kit->advance(0.5);
    EXPECT_EQ(layer->getChildByTag(GameLayerTag::kLocalMusic), nullptr);
}
