#include "desktop/BackKey.h"

#include "GameLayer.h"
#include "GameScene.h"
#include "MsgBoxManager.h"
#include "desktop/AboutBox.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

bool closeWhatIsOnTop() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) return false;
    // The About box lies above every message box.
    if (AboutBox::close()) return true;
    if (MsgBoxManager* shown = MsgBoxManager::topmostUnder(*scene)) {
        shown->cancel();
        return true;
    }
    GameLayer* surface = GameScene::findPlaySurface();
    return surface && surface->closeOpenPanel();
}

}  // namespace desktop
