// The main menu bar of the play surface: recording, the three panels (at most one open, its
// item lit exactly while it is open), the end of a replay, the promotion hook and the gift
// badge.

#include <string>

#include "GameLayer.h"
#include "HostActivity.h"
#include "RV/RV_JniManage.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "panels/ListPanel.h"
#include "panels/LocalMusicLayer.h"
#include "panels/RecordMusicLayer.h"
#include "panels/SettingLayer.h"

using namespace engine;

namespace {

// Starts closing the panel under `tag`, if one is a child of `surface`.
template <typename Panel>
bool closePanel(Node& surface, int tag) {
    auto* panel = dynamic_cast<Panel*>(surface.getChildByTag(tag));
    if (!panel) return false;
    panel->removeLayerAtion();
    return true;
}

}  // namespace

void GameLayer::menuStartCallback(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    const int tag = node ? node->getTag() : Node::kNoTag;
    switch (tag) {
        case GameLayerTag::kRecordItem:
            if (!getIsRecording()) {
                // A tap during a replay starts no recording but still closes open panels.
                if (!isPlayingRecord) beginRecord();
                layerLogic();
            } else {
                endRecord();
                playingMusicEnd();
                playingRecordEnd();
            }
            return;
        case GameLayerTag::kGiftItem:
            RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "LinkVantoqApps");
            return;
        case GameLayerTag::kLocalMusicItem:
        case GameLayerTag::kMusicPlayingItem:
        case GameLayerTag::kRecordListItem:
        case GameLayerTag::kSettingItem:
            break;
        default:
            return;  // the recording item has no tag: nothing
    }

    endRecord();
    layerLogic();

    int panelTag = GameLayerTag::kLocalMusic;
    if (tag == GameLayerTag::kRecordListItem) panelTag = GameLayerTag::kRecordList;
    if (tag == GameLayerTag::kSettingItem) panelTag = GameLayerTag::kSetting;
    // The player's item opens the music library behind the other panels.
    const bool fromPlayer = tag == GameLayerTag::kMusicPlayingItem;

    // Still a child, which includes a panel that layerLogic has just started to close: this tap
    // closes it.
    if (getChildByTag(panelTag)) {
        if (panelTag == GameLayerTag::kLocalMusic) closePanel<LocalMusicLayer>(*this, panelTag);
        if (panelTag == GameLayerTag::kRecordList) closePanel<RecordMusicLayer>(*this, panelTag);
        if (panelTag == GameLayerTag::kSetting) closePanel<SettingLayer>(*this, panelTag);
        return;
    }

    // Lit while the panel is open; a panel that starts to close, however, lets it go (see
    // listenToPanelsClosing).
    listpanel::showPressed(itemOfPanel(panelTag), true);
    playingMusicEnd();
    playingRecordEnd();
    if (panelTag == GameLayerTag::kLocalMusic) {
        if (LocalMusicLayer* panel = LocalMusicLayer::create()) {
            addChild(panel, fromPlayer ? 0 : GameLayerTag::kPanelZ, panelTag);
            panel->setDelegator(this);
        }
    } else if (panelTag == GameLayerTag::kRecordList) {
        if (RecordMusicLayer* panel = RecordMusicLayer::create()) {
            addChild(panel, GameLayerTag::kPanelZ, panelTag);
            panel->setDelegator(this);
        }
    } else if (SettingLayer* panel = SettingLayer::create()) {
        addChild(panel, GameLayerTag::kPanelZ, panelTag);
    }
}

void GameLayer::menuPlayRecordCallback(Ref*) {
    playingRecordEnd();
}

void GameLayer::layerLogic() {
    closePanel<LocalMusicLayer>(*this, GameLayerTag::kLocalMusic);
    closePanel<RecordMusicLayer>(*this, GameLayerTag::kRecordList);
    closePanel<SettingLayer>(*this, GameLayerTag::kSetting);
}

bool GameLayer::closeOpenPanel() {
    const bool open = getChildByTag(GameLayerTag::kLocalMusic) ||
                      getChildByTag(GameLayerTag::kRecordList) ||
                      getChildByTag(GameLayerTag::kSetting);
    layerLogic();
    return open;
}

MenuItem* GameLayer::itemOfPanel(int panelTag) const {
    switch (panelTag) {
        case GameLayerTag::kLocalMusic:
            return localMusicItem;
        case GameLayerTag::kRecordList:
            return recordListItem;
        case GameLayerTag::kSetting:
            return settingItem;
        default:
            return nullptr;
    }
}

void GameLayer::listenToPanelsClosing() {
    // However a panel closes (its item, its own close button, a touch outside it, the back
    // key), its item stops showing pressed as it starts to slide away.
    auto* listener =
        EventListenerCustom::create(listpanel::kPanelClosingEvent, [this](Event* event) {
            auto* panel = static_cast<Node*>(event->getUserData());
            if (panel && panel->getParent() == this)
                listpanel::showPressed(itemOfPanel(panel->getTag()), false);
        });
    if (EventDispatcher* events = context().eventDispatcher)
        events->addEventListenerWithSceneGraphPriority(listener, this);
}

void GameLayer::numUpdate(float) {
    if (!giftNumLabel) return;
    const int gifts = hostGiftCount();
    giftNumLabel->setString(std::to_string(gifts));
    if (Node* badge = giftNumLabel->getParent()) badge->setVisible(gifts != 0);
}
