/*
 * Builds the scene that carries the play surface as a child and forwards released back keys to the
 * host. The surface is looked up afresh on each request by searching the running scene's children,
 * so no pointer to it is stored here.
 */
#include "GameScene.h"

#include "GameLayer.h"
#include "HostActivity.h"
#include "RV/RV_JniManage.h"
#include "engine/event/EventDispatcher.h"
#include "engine/runtime/Director.h"

using namespace engine;

GameScene* GameScene::create() {
    return createNode<GameScene>();
}

bool GameScene::init() {
    if (!Scene::init()) return false;
    GameLayer* layer = GameLayer::create();
    if (layer) addChild(layer, 0);

    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [](KeyCode code, Event*) {
        if (code == KeyCode::Back || code == KeyCode::Backspace || code == KeyCode::Return) {
            RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "KeyBackClick");
        }
    };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                         this);
    return true;
}

GameLayer* GameScene::findPlaySurface() {
    Director* director = Director::getInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    // Only direct children are checked, and the cast gives null for any other node type, so the
    // first GameLayer in child order is returned.
    for (const auto& child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<GameLayer*>(child.get())) return layer;
    }
    return nullptr;
}
