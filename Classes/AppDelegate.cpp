#include "AppDelegate.h"

#include <memory>

#include "LoadScene.h"
#include "engine/base/Context.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

void AppDelegate::initGLContextAttrs() {
    // Red, green, blue, alpha 8 bits, depth 24, stencil 8: what the software and SDL renderers
    // give by default, so there is nothing to ask for.
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(std::make_unique<View>("My Game"));
    View* view = director->getOpenGLView();

    const Size frame = view->getFrameSize();
    const float rw = frame.width / 1280.0f;
    const float rh = frame.height / 720.0f;
    if (rw > rh) {
        view->setDesignResolutionSize(1280.0f, 720.0f * rh / rw, ResolutionPolicy::NoBorder);
    } else {
        view->setDesignResolutionSize(1280.0f * rw / rh, 720.0f, ResolutionPolicy::NoBorder);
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

void AppDelegate::setResourceSearchResolution() {
    if (FileUtils* files = context().fileUtils) {
        files->setSearchPaths(
            {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
    }
}
