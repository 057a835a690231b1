#include "AppDelegate.h"

#include <memory>

#include "GameLayer.h"
#include "GameScene.h"
#include "LoadScene.h"
#include "engine/base/Context.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

void AppDelegate::initGLContextAttrs() {
    // The renderers draw through SDL (a window's renderer or a software surface) and have no
    // surface attributes to choose: nothing to ask for.
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(std::make_unique<View>("drumkit"));
    View* view = director->getOpenGLView();

    const Size frame = view->getFrameSize();
    const float rw = frame.width / 1280.0f;
    const float rh = frame.height / 720.0f;
    // 1280 * rw / rh is frame width * 720 / frame height; worked out in double from the frame
    // size it comes out exact (960, not 959.99994, for 1024 x 768).
    if (rw > rh) {
        view->setDesignResolutionSize(
            1280.0f, static_cast<float>(720.0 * frame.height * 1280.0 / (720.0 * frame.width)),
            ResolutionPolicy::NoBorder);
    } else {
        view->setDesignResolutionSize(
            static_cast<float>(1280.0 * frame.width * 720.0 / (1280.0 * frame.height)), 720.0f,
            ResolutionPolicy::NoBorder);
    }
    setResourceSearchResolution();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(LoadScene::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

void AppDelegate::applicationWillTerminate() {
    if (GameLayer* surface = GameScene::findPlaySurface()) surface->endRecord();
}

void AppDelegate::startLoadingEarly() {
    setResourceSearchResolution();
    LoadScene::startLoading();
}

void AppDelegate::setResourceSearchResolution() {
    if (FileUtils* files = context().fileUtils) {
        files->setSearchPaths(
            {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
    }
}
