// The main menu bar through real touches in virtual time: panels one at a time, the record
// button, the badge.

#include "PanelKit.h"
#include "SettingsKeys.h"
#include "engine/scene/Label.h"
#include "panels/LocalMusicLayer.h"
#include "panels/RecordMusicLayer.h"
#include "panels/SettingLayer.h"

using namespace engine;

namespace {

constexpr int kItemOf[] = {GameLayerTag::kLocalMusicItem, GameLayerTag::kRecordListItem,
                           GameLayerTag::kSettingItem};
constexpr int kPanelOf[] = {GameLayerTag::kLocalMusic, GameLayerTag::kRecordList,
                            GameLayerTag::kSetting};

}  // namespace

class MenuBar : public PanelKit {};

// Every panel item: the first tap opens its panel (item pressed), the second closes it (item
// released, the panel gone once its 0.4 s slide has run). A tap on another item while a panel
// is open closes that one and opens its own in the same tap.
TEST_F(MenuBar, EachItemOpensAndClosesItsPanelAndAnotherItemSwitchesInOneTap) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kPanelOf[i]);
        tapItem(kItemOf[i]);
        ASSERT_NE(layer->getChildByTag(kPanelOf[i]), nullptr);
        EXPECT_EQ(layer->getChildByTag(kPanelOf[i])->getLocalZOrder(), GameLayerTag::kPanelZ);
        EXPECT_TRUE(pressed(barItem(kItemOf[i])));
        kit->advance(0.5);
        tapItem(kItemOf[i]);
        EXPECT_FALSE(pressed(barItem(kItemOf[i])));
        kit->advance(0.5);
        EXPECT_EQ(layer->getChildByTag(kPanelOf[i]), nullptr);
    }

    for (int from = 0; from < 3; ++from) {
        const int to = (from + 1) % 3;
        SCOPED_TRACE(std::to_string(kPanelOf[from]) + " to " + std::to_string(kPanelOf[to]));
        tapItem(kItemOf[from]);
        kit->advance(0.5);
        tapItem(kItemOf[to]);
        EXPECT_FALSE(pressed(barItem(kItemOf[from])));
        EXPECT_TRUE(pressed(barItem(kItemOf[to])));
        ASSERT_NE(layer->getChildByTag(kPanelOf[to]), nullptr);
        kit->advance(0.5);
        EXPECT_EQ(layer->getChildByTag(kPanelOf[from]), nullptr);
        int open = 0;
        for (int tag : kPanelOf) open += layer->getChildByTag(tag) != nullptr;
        EXPECT_EQ(open, 1);
        tapItem(kItemOf[to]);
        kit->advance(0.5);
    }
}

// Opening a panel while recording ends the recording first and saves it; the record button
// during a replay starts nothing and leaves the replay running.
TEST_F(MenuBar, APanelEndsARecordingAndTheRecordButtonLeavesAReplayAlone) {
    SettingsKeys::setDrumVolume(4, 0.8f);
    tapItem(GameLayerTag::kRecordItem);
    ASSERT_TRUE(layer->getIsRecording());
    kit->advance(0.3);
    tap(layer->getChildByTag(4)->getPosition());
    kit->advance(0.3);
    tapItem(GameLayerTag::kSettingItem);
    EXPECT_FALSE(layer->getIsRecording());
    ASSERT_EQ(recordingFiles().size(), 1u);
    ASSERT_NE(layer->getChildByTag(GameLayerTag::kSetting), nullptr);
    tapItem(GameLayerTag::kSettingItem);
    kit->advance(0.5);

    // Replay it from the recording library.
    tapItem(GameLayerTag::kRecordListItem);
    kit->advance(0.5);
    auto* library = panel<RecordMusicLayer>(GameLayerTag::kRecordList);
    ASSERT_NE(library, nullptr);
    TableViewCell* row = library->getTableView()->cellAtIndex(0);
    ASSERT_NE(row, nullptr);
    tapNode(row->getChildByTag(1000)->getChildren()[0].get());  // its play button
    ASSERT_TRUE(layer->getIsPlayingRecord());
    tapItem(GameLayerTag::kRecordItem);
    EXPECT_FALSE(layer->getIsRecording());
    EXPECT_TRUE(layer->getIsPlayingRecord());
    EXPECT_EQ(recordingFiles().size(), 1u);
    // ... but it still closes the open panel.
    EXPECT_FALSE(pressed(barItem(GameLayerTag::kRecordListItem)));
    kit->advance(0.5);
    EXPECT_EQ(layer->getChildByTag(GameLayerTag::kRecordList), nullptr);
}

// An item is lit exactly while its panel is open, however the panel closes: its item, another
// item, its own close button or a touch outside it. No two items are ever lit at once.
TEST_F(MenuBar, AnItemIsLitExactlyWhileItsPanelIsOpen) {
    const auto closeButton = [this](int panelTag) {
        Node* panel = layer->getChildByTag(panelTag);
        if (auto* library = dynamic_cast<LocalMusicLayer*>(panel))
            library->menuCloseCallback(nullptr);
        if (auto* records = dynamic_cast<RecordMusicLayer*>(panel))
            records->menuCloseCallback(nullptr);
        if (auto* settings = dynamic_cast<SettingLayer*>(panel))
            settings->menuCloseCallback(nullptr);
    };
    enum Closer { kOwnItem, kOtherItem, kCloseButton, kTouchOutside };
    const auto litCount = [this] {
        int lit = 0;
        for (int tag : kItemOf) lit += pressed(barItem(tag));
        return lit;
    };
    for (int i = 0; i < 3; ++i) {
        for (Closer closer : {kOwnItem, kOtherItem, kCloseButton, kTouchOutside}) {
            SCOPED_TRACE(std::to_string(kPanelOf[i]) + " closed by " + std::to_string(closer));
            tapItem(kItemOf[i]);
            for (int frame = 0; frame < 30; ++frame) {
                kit->advanceFrame();
                ASSERT_TRUE(pressed(barItem(kItemOf[i])));
                ASSERT_EQ(litCount(), 1);
            }
            const int other = kItemOf[(i + 1) % 3];
            if (closer == kOwnItem) tapItem(kItemOf[i]);
            if (closer == kOtherItem) tapItem(other);
            if (closer == kCloseButton) closeButton(kPanelOf[i]);
            if (closer == kTouchOutside) tap({1270, 715});
            EXPECT_FALSE(pressed(barItem(kItemOf[i])));
            EXPECT_EQ(litCount(), closer == kOtherItem ? 1 : 0);
            kit->advance(0.5);
            EXPECT_EQ(layer->getChildByTag(kPanelOf[i]), nullptr);
            EXPECT_FALSE(pressed(barItem(kItemOf[i])));
            if (closer == kOtherItem) {
                tapItem(other);
                kit->advance(0.5);
            }
            EXPECT_EQ(litCount(), 0);
        }
    }
}

// The badge follows the host's count every frame, hidden at 0, a negative count shown as it
// is, until the first playback ends (opening a panel ends one): then it keeps its last state.
TEST_F(MenuBar, TheGiftBadgeFollowsTheHostUntilTheFirstPlaybackEnds) {
    Label* count = dynamic_cast<Label*>(find(barItem(GameLayerTag::kGiftItem), [](Node* n) {
        return dynamic_cast<Label*>(n) != nullptr;
    }));
    ASSERT_NE(count, nullptr);
    Node* badge = count->getParent();
    const struct {
        int host;
        const char* text;
        bool shown;
    } cases[] = {{0, "0", false}, {3, "3", true}, {-2, "-2", true}, {0, "0", false}};
    for (const auto& c : cases) {
        kit->giftCount = c.host;
        kit->advanceFrame();
        EXPECT_EQ(count->getString(), c.text);
        EXPECT_EQ(badge->isVisible(), c.shown) << c.host;
    }
    tapItem(GameLayerTag::kSettingItem);
    kit->giftCount = 7;
    kit->advance(0.2);
    EXPECT_EQ(count->getString(), "0");
    EXPECT_FALSE(badge->isVisible());

    // The gift item calls the promotion hook.
    tapItem(GameLayerTag::kSettingItem);
    kit->advance(0.5);
    tapItem(GameLayerTag::kGiftItem);
    EXPECT_EQ(kit->callsOf("LinkVantoqApps"), 1);
}

// The player's item opens the music library behind the other panels (z-order 0), ending the
// song first, and never changes its own pictures.
TEST_F(MenuBar, ThePlayersItemOpensTheMusicLibraryBehindAndEndsTheSong) {
    music.names = {"One"};
    music.urls = {"/songs/one.ogg"};
    music.length = 120;
    tapItem(GameLayerTag::kLocalMusicItem);
    kit->advance(0.5);
    auto* library = panel<LocalMusicLayer>(GameLayerTag::kLocalMusic);
    ASSERT_NE(library, nullptr);
    tapNode(library->getTableView()->cellAtIndex(0)->getChildByTag(1000)->getChildren()[0].get());
    MenuItem* player = barItem(GameLayerTag::kMusicPlayingItem);
    ASSERT_TRUE(player->isVisible());
    tap({1000, 600});  // outside: the library closes itself
    kit->advance(0.5);
    ASSERT_EQ(layer->getChildByTag(GameLayerTag::kLocalMusic), nullptr);
    ASSERT_TRUE(player->isVisible());

    const int stops = music.count("stopMusic");
    tapItem(GameLayerTag::kMusicPlayingItem);
    Node* behind = layer->getChildByTag(GameLayerTag::kLocalMusic);
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->getLocalZOrder(), 0);
    EXPECT_FALSE(pressed(player));
    EXPECT_FALSE(player->isVisible());
    EXPECT_TRUE(barItem(GameLayerTag::kLocalMusicItem)->isVisible());
    EXPECT_GT(music.count("stopMusic"), stops);
    // The library's item, shown again, is lit while the library is open.
    EXPECT_TRUE(pressed(barItem(GameLayerTag::kLocalMusicItem)));
    tap({1000, 600});
    EXPECT_FALSE(pressed(barItem(GameLayerTag::kLocalMusicItem)));
}
