/*
 * Decides which overlay is in front and closes it. whatIsOnTop tests from front to back: the About
 * box, a message box, then an open panel on the play surface. closeWhatIsOnTop acts on that answer
 * and returns false when nothing was open.
 */
#include "desktop/BackKey.h"

#include "GameLayer.h"
#include "GameScene.h"
#include "MsgBoxManager.h"
#include "desktop/AboutBox.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

engine::Scene* stageScene() {
    engine::Director* director = engine::Director::getInstance();
    return director ? director->getRunningScene() : nullptr;
}

bool panelShows(const GameLayer& surface) {
    return surface.getChildByTag(GameLayerTag::kLocalMusic) ||
           surface.getChildByTag(GameLayerTag::kRecordList) ||
           surface.getChildByTag(GameLayerTag::kSetting);
}

}  // namespace

OnTop whatIsOnTop() {
    engine::Scene* scene = stageScene();
    if (!scene) return OnTop::nothing;
    // The About box lies above every message box.
    if (AboutBox::isShowing()) return OnTop::aboutBox;
    if (MsgBoxManager::topmostUnder(*scene)) return OnTop::messageBox;
    const GameLayer* surface = GameScene::findPlaySurface();
    return surface && panelShows(*surface) ? OnTop::panel : OnTop::nothing;
}

bool closeWhatIsOnTop() {
    switch (whatIsOnTop()) {
        case OnTop::aboutBox:
            return AboutBox::close();
        case OnTop::messageBox:
            // The box is looked up again without a null check because whatIsOnTop has just found
            // both it and the scene, with nothing run in between.
            MsgBoxManager::topmostUnder(*stageScene())->cancel();
            return true;
        case OnTop::panel:
            return GameScene::findPlaySurface()->closeOpenPanel();
        case OnTop::nothing:
            break;
    }
    return false;
}

}  // namespace desktop
