// The main menu bar of the play surface: recording, the three panels (at most one open), the
// end of a replay, the promotion hook and the gift badge.

#include <string>

#include "GameLayer.h"
#include "HostActivity.h"
#include "ListPanel.h"
#include "LocalMusicLayer.h"
#include "RV/RV_JniManage.h"
#include "RecordMusicLayer.h"
#include "SettingLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"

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
    MenuItem* item = localMusicItem;
    if (tag == GameLayerTag::kRecordListItem) {
        panelTag = GameLayerTag::kRecordList;
        item = recordListItem;
    } else if (tag == GameLayerTag::kSettingItem) {
        panelTag = GameLayerTag::kSetting;
        item = settingItem;
    }
    // The player's item opens the music library behind the other panels and keeps its look.
    const bool fromPlayer = tag == GameLayerTag::kMusicPlayingItem;
    if (!fromPlayer) item = dynamic_cast<MenuItem*>(node);

    // Still a child, which includes a panel that layerLogic has just started to close: this tap
    // closes it.
    if (getChildByTag(panelTag)) {
        if (!fromPlayer) listpanel::showPressed(item, false);
        if (panelTag == GameLayerTag::kLocalMusic) closePanel<LocalMusicLayer>(*this, panelTag);
        if (panelTag == GameLayerTag::kRecordList) closePanel<RecordMusicLayer>(*this, panelTag);
        if (panelTag == GameLayerTag::kSetting) closePanel<SettingLayer>(*this, panelTag);
        return;
    }

    if (!fromPlayer) listpanel::showPressed(item, true);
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
    if (closePanel<LocalMusicLayer>(*this, GameLayerTag::kLocalMusic)) {
        listpanel::showPressed(localMusicItem, false);
    }
    if (getChildByTag(GameLayerTag::kRecordList)) {
        listpanel::showPressed(recordListItem, false);
        closePanel<RecordMusicLayer>(*this, GameLayerTag::kRecordList);
    }
    if (getChildByTag(GameLayerTag::kSetting)) {
        listpanel::showPressed(settingItem, false);
        closePanel<SettingLayer>(*this, GameLayerTag::kSetting);
    }
}

void GameLayer::numUpdate(float) {
    if (!giftNumLabel) return;
    const int gifts = hostGiftCount();
    giftNumLabel->setString(std::to_string(gifts));
    if (Node* badge = giftNumLabel->getParent()) badge->setVisible(gifts != 0);
}
